/*
 * Turns one found image into a small data URL for display. preview_file screens the file by
 * extension and size, reads its entry data through the volume's reader into a sink capped at the
 * listed size, and rejects all-zero data. It then passes the bytes to make_thumbnail and
 * base64-encodes the result behind a "data:<mime>;base64," prefix; any failing step gives no
 * preview.
 */
#include "preview.hpp"

#include <algorithm>
#include <vector>

#include "catalogue_build.hpp"
#include "thumbnail.hpp"

namespace dm {
namespace {

// Only these extensions are previewed; other photo kinds such as tiff or heic give no preview.
bool previewed_kind(std::string_view ext) {
  return ext == "jpg" || ext == "jpeg" || ext == "png" || ext == "gif" || ext == "webp" || ext == "bmp";
}

// Keeps what the reader delivers, never more than the file's size: a reader that delivered
// more would otherwise grow the buffer past the limit the size was checked against.
class BufferSink final : public DataSink {
 public:
  explicit BufferSink(uint64_t size) : size_(size) { bytes_.reserve(size); }
  IoStatus write(Bytes piece) override {
    // Written as a subtraction because bytes_ never exceeds size_, so the comparison cannot wrap.
    if (piece.size() > size_ - bytes_.size()) return io_fail(IoKind::InvalidData, "more data than the file's size");
    bytes_.insert(bytes_.end(), piece.begin(), piece.end());
    return {};
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  uint64_t size_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

std::string base64_encode(Bytes bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left gives two characters and "==", two bytes give three and "=": 4 bytes encode to 8
  // characters, matching the reserve of (4 + 2) / 3 * 4.
  if (const size_t left = bytes.size() - i; left > 0) {
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (left == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> preview_file(const Scan& scan, uint32_t id, uint32_t side) {
  if (id >= scan.files.size()) return std::nullopt;
  const ScanFile& f = scan.files[id];
  if (!previewed_kind(file_extension(f.name))) return std::nullopt;
  if (f.size == 0 || f.size > kMaxPreviewBytes) return std::nullopt;
  const ScanVolume& vol = scan.volumes[f.volume];
  if (!vol.reader) return std::nullopt;
  BufferSink sink(f.size);
  if (!vol.reader->read_entry_data(vol.listing.entries[f.entry].data(), sink)) return std::nullopt;
  // A reader may deliver fewer bytes than the listed size; what arrived is what gets thumbnailed.
  const auto& b = sink.bytes();
  if (std::all_of(b.begin(), b.end(), [](uint8_t c) { return c == 0; })) return std::nullopt;
  const auto thumb = make_thumbnail(b, side);
  if (!thumb) return std::nullopt;
  std::string url = "data:";
  url += thumb->mime;
  url += ";base64,";
  url += base64_encode(thumb->bytes);
  return url;
}

}  // namespace dm
