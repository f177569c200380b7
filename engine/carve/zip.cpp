/*
 * Finds where a ZIP file, or an office or e-book file built on ZIP, ends. It walks the local
 * entries by their compressed sizes, or by their data descriptors when those hold the sizes. It
 * then walks the central directory and any ZIP64 records, and ends after the end record and its
 * comment. A mimetype first entry, or word/, xl/ or ppt/ names in the central directory, choose
 * the extension.
 */
#include <algorithm>
#include <string_view>

#include "end_finders.hpp"

namespace dm::carve {
namespace {

constexpr uint32_t kLocalHeader = 0x04034B50;
constexpr uint32_t kCentralHeader = 0x02014B50;
constexpr uint32_t kEndRecord = 0x06054B50;
constexpr uint32_t kZip64EndRecord = 0x06064B50;
constexpr uint32_t kZip64Locator = 0x07064B50;

// The two bytes every ZIP record signature starts with, used to scan for the end of
// descriptor-sized data.
const Bytes kPk(reinterpret_cast<const uint8_t*>("PK"), 2);

std::string_view as_text(Bytes b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// Full matches for ods and odp, and prefix matches for epub and odt. Anything else stays zip.
std::string mimetype_ext(std::string_view m) {
  if (m == "application/vnd.oasis.opendocument.spreadsheet") return "ods";
  if (m == "application/vnd.oasis.opendocument.presentation") return "odp";
  if (m.starts_with("application/epub+zip")) return "epub";
  if (m.starts_with("application/vnd.oasis.opendocument.text")) return "odt";
  return "zip";
}

// Where the entry's data ends when its sizes follow it in a data descriptor: the first "PK"
// whose descriptor (or the next header's preceding descriptor) states the data's own length.
std::optional<uint64_t> after_descriptor(CarveReader& r, uint64_t data, uint64_t limit) {
  // Each "PK" found is tested as a possible end of the data. If it is not one, the search resumes
  // one byte later.
  uint64_t from = data;
  while (true) {
    auto p = r.find_pattern(from, limit, kPk);
    if (!p) return std::nullopt;
    const uint64_t data_len = *p - data;
    auto sig = r.carve_read(*p, 4);
    if (sig && bytes_equal(*sig, 0, "PK\x07\x08")) {
      // A signed descriptor has the CRC at +4 and the compressed size at +8. It is 16 bytes long
      // with 32-bit sizes and 24 bytes long with 64-bit sizes.
      if (auto c = r.read_u32_le(*p + 8); c && *c == data_len) return *p + 16;
      if (auto c = r.read_u64_le(*p + 8); c && *c == data_len) return *p + 24;
    }
    if (sig && (bytes_equal(*sig, 0, "PK\x03\x04") || bytes_equal(*sig, 0, "PK\x01\x02")) && *p >= data + 12) {
      // An unsigned descriptor is 12 bytes (CRC, compressed and uncompressed size) just before the
      // next header. Its compressed size, at p - 8, must equal p - 12 - data.
      if (auto c = r.read_u32_le(*p - 8); c && *c == *p - 12 - data) return *p;
    }
    from = *p + 1;
  }
}

}  // namespace

std::optional<CarveHit> find_zip_end(CarveReader& r, uint64_t offset) {
  const uint64_t limit = std::min(saturating_add(offset, 16 * kGiB), r.source_len());
  std::string ext = "zip";
  bool word = false, xl = false, ppt = false;
  uint64_t pos = offset;
  uint64_t entries = 0;
  uint32_t sig = 0;
  while (true) {
    auto s = r.read_u32_le(pos);
    if (!s) return std::nullopt;
    sig = *s;
    if (sig != kLocalHeader) break;
    auto h = r.carve_read(pos, 30);
    if (!h) return std::nullopt;
    const uint16_t flags = le16(*h, 6);
    uint64_t compressed = le32(*h, 18);
    const uint16_t name_len = le16(*h, 26);
    const uint16_t extra_len = le16(*h, 28);
    const uint64_t extra = pos + 30 + name_len;
    const uint64_t data = extra + extra_len;
    // ODF and EPUB files store an 8-byte "mimetype" first. 47 bytes cover the longest type
    // compared.
    if (entries == 0 && name_len == 8) {
      auto name = r.carve_read(pos + 30, 8);
      if (name && as_text(*name) == "mimetype") {
        auto m = r.carve_read(data, std::min<uint64_t>(compressed, 47));
        if (!m) return std::nullopt;
        ext = mimetype_ext(as_text(*m));
      }
    }
    // 0xFFFFFFFF means the real size is in the ZIP64 extra field (id 1). That field holds the
    // uncompressed size and then the compressed size, so the compressed size is at e + 12 and the
    // field needs at least 16 bytes.
    if (compressed == 0xFFFFFFFFu) {
      std::optional<uint64_t> big;
      for (uint64_t e = extra; e + 4 <= data;) {
        auto id = r.read_u16_le(e);
        auto size = r.read_u16_le(e + 2);
        if (!id || !size) return std::nullopt;
        if (*id == 1 && *size >= 16) {
          big = r.read_u64_le(e + 12);
          break;
        }
        e += 4ull + *size;
      }
      if (!big) return std::nullopt;
      compressed = *big;
    }
    std::optional<uint64_t> next;
    // Flag bit 3 means the sizes follow the data in a descriptor, so the end has to be searched
    // for.
    if (flags & 0x0008) next = after_descriptor(r, data, limit);
    else next = checked_add(data, compressed);
    if (!next) return std::nullopt;
    ++entries;
    pos = *next;
    if (pos > limit) return std::nullopt;
  }
  // A fixed central directory header is 46 bytes. Only the first 5 name bytes are read, enough for
  // the "word/", "xl/" and "ppt/" tests.
  if (sig == kCentralHeader) {
    while (true) {
      if (pos > limit) return std::nullopt;
      auto s = r.read_u32_le(pos);
      if (!s) return std::nullopt;
      sig = *s;
      if (sig == kCentralHeader) {
        auto h = r.carve_read(pos, 46);
        if (!h) return std::nullopt;
        const uint16_t name_len = le16(*h, 28);
        const uint16_t extra_len = le16(*h, 30);
        const uint16_t comment_len = le16(*h, 32);
        if (auto name = r.carve_read(pos + 46, std::min<uint64_t>(name_len, 5))) {
          std::string_view n = as_text(*name);
          word = word || n.starts_with("word/");
          xl = xl || n.starts_with("xl/");
          ppt = ppt || n.starts_with("ppt/");
        }
        pos += 46ull + name_len + extra_len + comment_len;
      } else if (sig == kZip64EndRecord) {
        auto size = r.read_u64_le(pos + 4);
        // The size of the ZIP64 end record counts the bytes after its signature and size field,
        // hence pos + 12.
        auto next = size ? checked_add(pos + 12, *size) : std::nullopt;
        if (!next) return std::nullopt;
        pos = *next;
      } else if (sig == kZip64Locator) {
        // The ZIP64 locator is a fixed 20 bytes.
        pos += 20;
      } else {
        break;
      }
    }
  }
  // The end record is 22 bytes plus a comment whose length sits at byte 20.
  if (sig != kEndRecord) return std::nullopt;
  auto comment = r.read_u16_le(pos + 20);
  if (!comment) return std::nullopt;
  // The OOXML names are used only when no mimetype chose a type.
  if (ext == "zip") ext = word ? "docx" : xl ? "xlsx" : ppt ? "pptx" : "zip";
  return make_hit(r, ext, offset, pos + 22 + *comment);
}

}  // namespace dm::carve
