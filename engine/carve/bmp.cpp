/*
 * Confirms a BMP candidate at offset from its 34-byte header and, when the header holds together,
 * reports a hit that spans the header's declared file size. The reserved field, file size, DIB
 * header size, plane count and bit depth reject most chance matches of the signature; for
 * uncompressed images the pixel rows must also fit inside the declared size.
 */
#include <cstdlib>

#include "end_finders.hpp"

namespace dm::carve {

std::optional<CarveHit> find_bmp_end(CarveReader& r, uint64_t offset) {
  auto h = r.carve_read(offset, 34);
  if (!h) return std::nullopt;
  const uint32_t file_size = le32(*h, 2);
  const uint32_t reserved = le32(*h, 6);
  const uint32_t data_offset = le32(*h, 10);
  const uint32_t dib_size = le32(*h, 14);
  if (reserved != 0 || file_size < 30 || file_size > kGiB || data_offset >= file_size) return std::nullopt;
  switch (dib_size) {
    case 12: case 40: case 52: case 56: case 64: case 108: case 124: break;
    default: return std::nullopt;
  }
  uint64_t width = 0, height = 0;
  uint16_t planes = 0, bpp = 0;
  uint32_t compression = 0;
  if (dib_size == 12) {
    width = le16(*h, 18);
    height = le16(*h, 20);
    planes = le16(*h, 22);
    bpp = le16(*h, 24);
  } else {
    width = le32(*h, 18);
    // A negative height marks a top-down image, so only its magnitude counts.
    height = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(static_cast<int32_t>(le32(*h, 22)))));
    planes = le16(*h, 26);
    bpp = le16(*h, 28);
    compression = le32(*h, 30);
  }
  if (planes != 1 || width == 0 || height == 0) return std::nullopt;
  switch (bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::nullopt;
  }
  if (data_offset < 14ull + dib_size) return std::nullopt;
  if (dib_size == 12 || compression == 0) {
    // Rows are padded to 4 bytes: width 3 at 24 bpp gives (72 + 31) / 32 * 4 = 12.
    const uint64_t row = (width * bpp + 31) / 32 * 4;  // width < 2^32, bpp <= 32: no overflow
    auto pixels = checked_mul(row, height);
    if (!pixels) return std::nullopt;
    auto need = checked_add(data_offset, *pixels);
    if (!need || *need > file_size) return std::nullopt;
  }
  return make_hit(r, "bmp", offset, saturating_add(offset, file_size));
}

}  // namespace dm::carve
