/*
 * Finds where a WAV, WebP or AVI file ends. The RIFF form type picks the extension, and the RIFF
 * size gives the end. AVI files also take in any following AVIX parts.
 */
#include "end_finders.hpp"

namespace dm::carve {

std::optional<CarveHit> find_riff_end(CarveReader& r, uint64_t offset) {
  auto h = r.carve_read(offset, 16);
  if (!h) return std::nullopt;
  std::string ext;
  if (bytes_equal(*h, 8, "WAVE")) ext = "wav";
  else if (bytes_equal(*h, 8, "WEBP")) ext = "webp";
  else if (bytes_equal(*h, 8, "AVI ")) ext = "avi";
  else return std::nullopt;
  // The RIFF size counts the bytes after the 8-byte "RIFF" and size header. For example, size 36
  // ends the file 44 bytes after offset.
  const uint32_t size = le32(*h, 4);
  // A size below 16 cannot hold the form type and one chunk header, and byte 12 must begin a valid
  // chunk identifier.
  if (size < 16 || !is_fourcc(h->subspan(12, 4))) return std::nullopt;
  uint64_t end = offset + 8 + size;
  if (ext == "avi") {
    // Files above 1 GiB continue in "AVIX" RIFF parts, each right after the previous one.
    while (true) {
      auto part = r.carve_read(end, 12);
      if (!part || !bytes_equal(*part, 0, "RIFF") || !bytes_equal(*part, 8, "AVIX")) break;
      // Each part's own size is added after its 8-byte header. Reading stops at the first spot
      // that is not an AVIX part.
      end += 8ull + le32(*part, 4);
    }
  }
  return make_hit(r, ext, offset, end);
}

}  // namespace dm::carve
