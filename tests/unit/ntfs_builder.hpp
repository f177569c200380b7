// Builds NTFS structures byte by byte for the reader's unit tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace dm::test {

// 512-byte sectors, 8 sectors per cluster (4 KiB), 1 KiB records.
inline std::vector<uint8_t> boot_sector(uint64_t mft_lcn, uint64_t mirr_lcn, uint64_t total_sectors) {
  std::vector<uint8_t> s(512, 0);
  std::string oem = "NTFS    ";
  for (size_t i = 0; i < 8; ++i) s[3 + i] = static_cast<uint8_t>(oem[i]);
  put16(s, 11, 512);
  s[13] = 8;
  put64(s, 40, total_sectors);
  put64(s, 48, mft_lcn);
  put64(s, 56, mirr_lcn);
  s[64] = 0xF6;
  s[510] = 0x55;
  s[511] = 0xAA;
  return s;
}

inline std::vector<uint8_t> resident_attr(uint32_t type, std::vector<uint8_t> value, std::u16string name = u"") {
  const size_t name_off = 24;
  // The value starts after the name, rounded up to 8 bytes: a 3-character name ends at 24 + 6 =
  // 30, so the value starts at 32, and with no name it starts at 24.
  const size_t value_off = (name_off + 2 * name.size() + 7) / 8 * 8;
  // The whole attribute is padded to a multiple of 8; a 3-byte value with no name gives 27, so 32
  // bytes.
  std::vector<uint8_t> a((value_off + value.size() + 7) / 8 * 8, 0);
  put32(a, 0, type);
  // The stored length equals the padded size, so a reader stepping by it lands on the next
  // attribute.
  put32(a, 4, a.size());
  a[9] = static_cast<uint8_t>(name.size());
  put16(a, 10, name_off);
  for (size_t i = 0; i < name.size(); ++i) put16(a, name_off + 2 * i, name[i]);
  put32(a, 16, value.size());
  put16(a, 20, value_off);
  std::copy(value.begin(), value.end(), a.begin() + static_cast<std::ptrdiff_t>(value_off));
  return a;
}

inline std::vector<uint8_t> nonresident_attr(uint32_t type, std::vector<uint8_t> runs, uint64_t start_vcn,
                                             uint64_t data_size, uint64_t init_size, uint16_t flags = 0,
                                             uint16_t unit = 0) {
  // The 64-byte header, then the run list, then one zero byte that ends the runs (left by the zero
  // fill), padded to 8: 4 run bytes give 69, so 72.
  std::vector<uint8_t> a((64 + runs.size() + 1 + 7) / 8 * 8, 0);
  put32(a, 0, type);
  put32(a, 4, a.size());
  a[8] = 1;
  put16(a, 10, 64);
  put16(a, 12, flags);
  put64(a, 16, start_vcn);
  put16(a, 32, 64);
  put16(a, 34, unit);
  put64(a, 48, data_size);
  put64(a, 56, init_size);
  std::copy(runs.begin(), runs.end(), a.begin() + 64);
  return a;
}

inline std::vector<uint8_t> file_name_value(uint64_t parent, uint16_t parent_seq, const std::u16string& name,
                                            uint8_t name_space) {
  std::vector<uint8_t> v(66 + 2 * name.size(), 0);
  // The parent record number fills the low 48 bits and its sequence number the top 16.
  put64(v, 0, parent | (uint64_t{parent_seq} << 48));
  v[64] = static_cast<uint8_t>(name.size());
  v[65] = name_space;
  for (size_t i = 0; i < name.size(); ++i) put16(v, 66 + 2 * i, name[i]);
  return v;
}

inline std::vector<uint8_t> std_info(uint64_t mtime) {
  std::vector<uint8_t> v(48, 0);
  put64(v, 8, mtime);
  return v;
}

// A 1 KiB record with its update sequence applied (the stride ends hold the sequence number).
inline std::vector<uint8_t> file_record(uint16_t flags, uint16_t seq, uint64_t base,
                                        const std::vector<std::vector<uint8_t>>& attrs) {
  std::vector<uint8_t> r(1024, 0);
  r[0] = 'F'; r[1] = 'I'; r[2] = 'L'; r[3] = 'E';
  put16(r, 4, 48);
  put16(r, 6, 3);
  put16(r, 16, seq);
  put16(r, 20, 56);
  put16(r, 22, flags);
  put64(r, 32, base);
  // Attributes lie end to end from offset 56, the offset written at 20, and the four 0xFF bytes
  // after the last one end the list.
  size_t p = 56;
  for (const auto& a : attrs) {
    std::copy(a.begin(), a.end(), r.begin() + static_cast<std::ptrdiff_t>(p));
    p += a.size();
  }
  put32(r, p, 0xFFFFFFFF);
  // The fixup comes after the attributes are copied, so the two bytes saved from each 512-byte
  // stride end are the real content; each stride end then holds 7, the number written at 48.
  put16(r, 48, 0x0007);
  for (size_t k = 0; k < 2; ++k) {
    r[50 + 2 * k] = r[k * 512 + 510];
    r[51 + 2 * k] = r[k * 512 + 511];
    put16(r, k * 512 + 510, 0x0007);
  }
  return r;
}

}  // namespace dm::test
