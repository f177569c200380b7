/*
 * Finds where a GIF ends. It steps over the logical screen, the optional global colour table, then
 * extension and image blocks until the trailer byte. Any failed read, unknown block byte or
 * position past 256 MiB from the start rejects the candidate.
 */
#include "end_finders.hpp"

namespace dm::carve {

std::optional<CarveHit> find_gif_end(CarveReader& r, uint64_t offset) {
  const uint64_t limit = saturating_add(offset, 256 * kMiB);
  auto screen = r.carve_read(offset, 13);
  if (!screen || le16(*screen, 6) == 0 || le16(*screen, 8) == 0) return std::nullopt;
  const uint8_t flags = (*screen)[10];
  uint64_t pos = offset + 13;
  // A colour table holds 3 * 2^(N+1) bytes. For example, N = 7 gives 3 << 8 = 768.
  if (flags & 0x80) pos += 3ull << ((flags & 7) + 1);
  if (pos > limit) return std::nullopt;
  uint64_t images = 0;
  // Advances pos over length-prefixed sub-blocks through the zero-length terminator. It returns
  // false on a failed read or when pos passes limit.
  auto sub_blocks = [&]() {
    while (true) {
      auto n = r.read_u8(pos);
      if (!n) return false;
      pos += *n + 1ull;
      if (pos > limit) return false;
      if (*n == 0) return true;
    }
  };
  while (true) {
    auto block = r.read_u8(pos);
    if (!block) return std::nullopt;
    switch (*block) {
      case 0x21:
        pos += 2;
        if (pos > limit || !sub_blocks()) return std::nullopt;
        break;
      case 0x2C: {
        // An image descriptor is 10 bytes with its packed flags at byte 9. The extra byte skipped
        // below is the LZW minimum code size before the data sub-blocks.
        auto packed = r.read_u8(pos + 9);
        if (!packed) return std::nullopt;
        pos += 10;
        if (*packed & 0x80) pos += 3ull << ((*packed & 7) + 1);
        pos += 1;
        if (pos > limit || !sub_blocks()) return std::nullopt;
        ++images;
        break;
      }
      case 0x3B:
        // A trailer reached before any image is not accepted as a GIF.
        if (images == 0) return std::nullopt;
        return make_hit(r, "gif", offset, pos + 1);
      default:
        return std::nullopt;
    }
  }
}

}  // namespace dm::carve
