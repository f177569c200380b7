#include "attributes.hpp"

#include <algorithm>

#include "run_list.hpp"

namespace dm {
namespace {

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string decode_utf16_name(Bytes b) {
  std::string out;
  out.reserve(b.size() / 2);
  const size_t units = b.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    uint32_t u = le16(b, 2 * i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      uint32_t lo = le16(b, 2 * i + 2);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    append_utf8(out, u);
  }
  return out;
}

std::vector<NtfsAttribute> parse_attributes(Bytes rec) {
  std::vector<NtfsAttribute> out;
  const uint64_t n = rec.size();
  if (n < 22) return out;
  uint64_t p = le16(rec, 20);
  while (p + 16 <= n) {
    const uint32_t type = le32(rec, p);
    if (type == 0xFFFFFFFFu) break;
    const uint64_t len = le32(rec, p + 4);
    if (len < 16 || p + len > n) break;
    Bytes a = rec.subspan(p, len);

    NtfsAttribute attr;
    attr.type_code = type;
    attr.flags = le16(a, 12);
    const uint64_t name_units = a[9];
    if (name_units != 0) {
      const uint64_t name_off = le16(a, 10);
      if (name_off + 2 * name_units > len) break;
      attr.name = decode_utf16_name(a.subspan(name_off, 2 * name_units));
    }
    if (a[8] == 0) {
      if (len < 22) break;
      const uint64_t vlen = le32(a, 16);
      const uint64_t voff = le16(a, 20);
      if (voff + vlen > len) break;
      attr.content = ResidentContent{std::vector<uint8_t>(a.begin() + voff, a.begin() + voff + vlen)};
    } else {
      if (len < 34) break;
      const uint64_t runs_off = le16(a, 32);
      if (runs_off > len) break;
      NonResidentContent nr;
      nr.runs = decode_run_list(a.subspan(runs_off));
      if (len < 64) break;
      nr.start_vcn = le64(a, 16);
      nr.compression_unit = le16(a, 34);
      nr.data_size = le64(a, 48);
      nr.initialized_size = le64(a, 56);
      attr.content = std::move(nr);
    }
    out.push_back(std::move(attr));
    p += len;
  }
  return out;
}

uint64_t attribute_start_vcn(const NtfsAttribute& a) {
  const auto* nr = a.non_resident();
  return nr ? nr->start_vcn : 0;
}

void sort_attributes_by_vcn(std::vector<NtfsAttribute>& attrs) {
  std::stable_sort(attrs.begin(), attrs.end(), [](const NtfsAttribute& x, const NtfsAttribute& y) {
    return attribute_start_vcn(x) < attribute_start_vcn(y);
  });
}

uint64_t attribute_stream_size(const std::vector<NtfsAttribute>& attrs) {
  if (attrs.empty()) return 0;
  if (const auto* r = attrs.front().resident()) return r->value.size();
  return attrs.front().non_resident()->data_size;
}

}  // namespace dm
