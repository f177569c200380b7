// Hand-made files of the carved families, built field by field, for the carving tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dm::test {

struct Bin {
  std::vector<uint8_t> b;
  Bin& raw(std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Bin& bytes(std::initializer_list<uint8_t> v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
  Bin& fill(size_t n, uint8_t v = 0) {
    b.insert(b.end(), n, v);
    return *this;
  }
  Bin& le16(uint32_t v) { return bytes({uint8_t(v), uint8_t(v >> 8)}); }
  Bin& le32(uint32_t v) { return bytes({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
  Bin& le64(uint64_t v) { return le32(uint32_t(v)).le32(uint32_t(v >> 32)); }
  Bin& be16(uint32_t v) { return bytes({uint8_t(v >> 8), uint8_t(v)}); }
  Bin& be32(uint32_t v) { return bytes({uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }
  Bin& add(const std::vector<uint8_t>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
  size_t size() const { return b.size(); }
};

// Entropy-coded bytes without FF: what a scan's data looks like to the end-finder.
inline std::vector<uint8_t> entropy(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed;
  for (auto& c : v) {
    x = x * 1103515245u + 12345u;
    c = static_cast<uint8_t>((x >> 16) % 0xFF);
  }
  return v;
}

// SOI, APP0, SOF0 (unless without_frame), SOS, then `data` and EOI unless left out.
inline std::vector<uint8_t> jpeg(const std::vector<uint8_t>& data, bool eoi = true, bool without_frame = false) {
  Bin j;
  j.bytes({0xFF, 0xD8, 0xFF, 0xE0}).be16(16).raw("JFIF").fill(10);
  if (!without_frame) j.bytes({0xFF, 0xC0}).be16(11).fill(9, 1);
  j.bytes({0xFF, 0xDA}).be16(8).fill(6, 1).add(data);
  if (eoi) j.bytes({0xFF, 0xD9});
  return j.b;
}

inline void png_chunk(Bin& p, std::string_view type, size_t len) {
  p.be32(uint32_t(len)).raw(type).fill(len, 7).be32(0);
}

inline std::vector<uint8_t> png(size_t idat = 100) {
  Bin p;
  p.bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  png_chunk(p, "IHDR", 13);
  png_chunk(p, "IDAT", idat);
  png_chunk(p, "IEND", 0);
  return p.b;
}

// A PDF body ending in one %%EOF and line end, and an incremental update.
inline std::string pdf_body() { return "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n"; }
inline std::string pdf_update() { return "2 0 obj << >> endobj\nxref\ntrailer << /Prev 9 >>\n%%EOF\r\n"; }

// One ZIP local header with stored data (or a data descriptor after it), named name.
inline void zip_local(Bin& z, std::string_view name, const std::vector<uint8_t>& data, bool descriptor = false) {
  z.le32(0x04034B50).le16(20).le16(descriptor ? 8 : 0).le16(0).le32(0).le32(0);
  z.le32(descriptor ? 0 : uint32_t(data.size())).le32(descriptor ? 0 : uint32_t(data.size()));
  z.le16(uint16_t(name.size())).le16(0).raw(name).add(data);
  if (descriptor) z.le32(0x08074B50).le32(0).le32(uint32_t(data.size())).le32(uint32_t(data.size()));
}

inline void zip_central(Bin& z, std::string_view name) {
  z.le32(0x02014B50).fill(24).le16(uint16_t(name.size())).le16(0).le16(0).fill(12).raw(name);
}

inline void zip_end(Bin& z, std::string_view comment = "") {
  z.le32(0x06054B50).fill(16).le16(uint16_t(comment.size())).raw(comment);
}

// A compound file of 512-byte sectors: FAT in sector 0, directory in sector 1, a stream of
// data_sectors sectors from sector 2, and free FAT entries after it.
inline std::vector<uint8_t> ole(std::u16string stream, size_t data_sectors = 3) {
  Bin h;
  h.bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}).fill(16).le16(0x3E).le16(3).le16(0xFFFE);
  h.le16(9).le16(6).fill(10).le32(1).le32(1).le32(0).le32(4096).le32(0xFFFFFFFE).le32(0);
  h.le32(0xFFFFFFFE).le32(0).le32(0);  // mini FAT, DIFAT start, DIFAT count
  h.le32(0);                           // the one FAT sector
  h.fill(512 - h.size(), 0xFF);
  Bin fat;
  fat.le32(0xFFFFFFFD).le32(0xFFFFFFFE);
  for (size_t i = 0; i + 1 < data_sectors; ++i) fat.le32(uint32_t(3 + i));
  fat.le32(0xFFFFFFFE);
  fat.fill(512 - fat.size(), 0xFF);
  auto entry = [](Bin& d, std::u16string name, uint8_t kind) {
    for (char16_t c : name) d.le16(c);
    d.le16(0).fill(64 - 2 * (name.size() + 1));
    d.le16(uint16_t(2 * (name.size() + 1))).bytes({kind, 1}).fill(128 - 68);
  };
  Bin dir;
  entry(dir, u"Root Entry", 5);
  entry(dir, stream, 2);
  dir.fill(512 - dir.size());
  Bin all = h;
  all.add(fat.b).add(dir.b).fill(512 * data_sectors, 0x42);
  return all.b;
}

// An ISO media file: ftyp with the brand, then boxes of the given types (16 bytes each).
inline std::vector<uint8_t> iso(std::string_view brand, std::vector<std::string_view> boxes) {
  Bin f;
  f.be32(20).raw("ftyp").raw(brand).be32(0).raw(brand);
  for (auto t : boxes) f.be32(16).raw(t).fill(8, 3);
  return f.b;
}

inline std::vector<uint8_t> riff(std::string_view form, uint32_t payload, std::string_view part = "RIFF") {
  Bin r;
  r.raw(part).le32(4 + 8 + payload).raw(form).raw("data").le32(payload).fill(payload, 9);
  return r.b;
}

// EBML header with the DocType, then a Segment of segment_size bytes (size field 8 bytes).
inline std::vector<uint8_t> ebml(std::string_view doctype, uint64_t segment_size, bool unknown = false) {
  Bin e;
  e.bytes({0x1A, 0x45, 0xDF, 0xA3});
  e.bytes({uint8_t(0x80 | (4 + 3 + doctype.size()))});
  e.bytes({0x42, 0x86, 0x81, 0x01});  // EBMLVersion 1
  e.bytes({0x42, 0x82, uint8_t(0x80 | doctype.size())}).raw(doctype);
  e.bytes({0x18, 0x53, 0x80, 0x67});
  if (unknown) {
    e.bytes({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  } else {
    e.bytes({0x01});
    for (int i = 6; i >= 0; --i) e.bytes({uint8_t(segment_size >> (8 * i))});
  }
  e.fill(static_cast<size_t>(segment_size), 5);
  return e.b;
}

}  // namespace dm::test
