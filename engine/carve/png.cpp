/*
 * Finds where a PNG ends by walking its chunks from after the 8-byte signature until IEND. The
 * first chunk must be a 13-byte IHDR. Any chunk with a bad type or length, or any chunk starting
 * past 1 GiB from offset, rejects the candidate.
 */
#include "end_finders.hpp"

namespace dm::carve {

std::optional<CarveHit> find_png_end(CarveReader& r, uint64_t offset) {
  const uint64_t limit = saturating_add(offset, kGiB);
  uint64_t pos = offset + 8;
  bool first = true;
  while (true) {
    auto head = r.carve_read(pos, 8);
    if (!head) return std::nullopt;
    const uint32_t length = be32(*head, 0);
    // Lengths must stay below 2^31.
    if (length >= 0x80000000u) return std::nullopt;
    for (size_t i = 4; i < 8; ++i) {
      uint8_t c = (*head)[i];
      // Chunk type bytes must all be ASCII letters.
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    }
    if (first && !(bytes_equal(*head, 4, "IHDR") && length == 13)) return std::nullopt;
    first = false;
    // pos stays below the image length, so adding a 31-bit length and 12 cannot overflow.
    const uint64_t next = pos + length + 12;
    // IEND ends the file even past limit. make_hit still checks the end against the image.
    if (bytes_equal(*head, 4, "IEND")) return make_hit(r, "png", offset, next);
    if (next > limit) return std::nullopt;
    pos = next;
  }
}

}  // namespace dm::carve
