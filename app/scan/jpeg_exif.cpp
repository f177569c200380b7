#include "jpeg_exif.hpp"

#include <optional>

namespace dm {
namespace {

constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagThumbnailOffset = 0x0201;
constexpr uint16_t kTagThumbnailLength = 0x0202;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
// A camera writes a dozen tags per directory; a count past this is damage, not a photo.
constexpr uint16_t kMaxIfdEntries = 1024;

// The TIFF structure inside the segment; offsets count from its header.
class Tiff {
 public:
  explicit Tiff(Bytes b) : b_(b), big_(b.size() >= 2 && b[0] == 'M' && b[1] == 'M') {}
  uint16_t u16(size_t off) const { return big_ ? be16(b_, off) : le16(b_, off); }
  uint32_t u32(size_t off) const { return big_ ? be32(b_, off) : le32(b_, off); }
  bool valid() const {
    return b_.size() >= 8 && (bytes_equal(b_, 0, "II") || bytes_equal(b_, 0, "MM")) && u16(2) == 42;
  }
  size_t size() const { return b_.size(); }

  // Calls entry(tag, type, count, value_offset) for each entry of the directory at off; the
  // offset of the next directory, or none.
  template <typename F>
  std::optional<uint32_t> walk(uint32_t off, F&& entry) const {
    if (off < 8 || off > b_.size() || b_.size() - off < 2) return std::nullopt;
    const uint16_t n = u16(off);
    if (n > kMaxIfdEntries) return std::nullopt;
    const size_t end = size_t{off} + 2 + size_t{n} * 12;
    if (end > b_.size() || b_.size() - end < 4) return std::nullopt;
    for (size_t e = size_t{off} + 2; e < end; e += 12) entry(u16(e), u16(e + 2), u32(e + 4), e + 8);
    return u32(end);
  }

 private:
  Bytes b_;
  bool big_;
};

// A SHORT or LONG held in the entry itself (count 1), as orientation and the thumbnail's place are.
std::optional<uint32_t> inline_number(const Tiff& t, uint16_t type, uint32_t count, size_t value) {
  if (count != 1) return std::nullopt;
  if (type == kTypeShort) return t.u16(value);
  if (type == kTypeLong) return t.u32(value);
  return std::nullopt;
}

JpegExif read_tiff(Bytes segment, size_t tiff_start) {
  JpegExif out;
  const Tiff t(segment.subspan(tiff_start));
  if (!t.valid()) return out;
  const auto next = t.walk(t.u32(4), [&](uint16_t tag, uint16_t type, uint32_t count, size_t value) {
    if (tag != kTagOrientation) return;
    const auto o = inline_number(t, type, count, value);
    if (o && *o >= 1 && *o <= 8) out.orientation = static_cast<uint16_t>(*o);
  });
  // The second directory describes the thumbnail; a loop back to the first is damage.
  if (!next || *next == 0 || *next == t.u32(4)) return out;
  std::optional<uint32_t> offset, length;
  t.walk(*next, [&](uint16_t tag, uint16_t type, uint32_t count, size_t value) {
    if (tag == kTagThumbnailOffset) offset = inline_number(t, type, count, value);
    if (tag == kTagThumbnailLength) length = inline_number(t, type, count, value);
  });
  if (!offset || !length || *length == 0) return out;
  if (*offset > t.size() || t.size() - *offset < *length) return out;
  out.thumbnail_offset = *offset;
  out.thumbnail_length = *length;
  return out;
}

}  // namespace

JpegExif read_jpeg_exif(Bytes file) {
  if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return {};
  size_t pos = 2;
  // Each step moves past at least one byte, so the walk ends within the file.
  while (pos + 4 <= file.size()) {
    if (file[pos] != 0xFF) return {};
    const uint8_t marker = file[pos + 1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++pos;
      continue;
    }
    // Past the frame header's siblings lies the image data; EXIF comes before it.
    if (marker == 0xDA || marker == 0xD9) return {};
    const uint16_t len = be16(file, pos + 2);
    if (len < 2 || file.size() - (pos + 2) < len) return {};
    const Bytes segment = file.subspan(pos + 4, len - 2u);
    if (marker == 0xE1 && bytes_equal(segment, 0, std::string_view("Exif\0\0", 6))) {
      JpegExif exif = read_tiff(segment, 6);
      if (exif.thumbnail_length != 0) exif.thumbnail_offset += pos + 4 + 6;
      return exif;
    }
    pos += 2u + len;
  }
  return {};
}

}  // namespace dm
