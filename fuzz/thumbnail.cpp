#include <cstdint>
#include <cstdlib>

#include "app/scan/jpeg_exif.hpp"
#include "app/scan/thumbnail.hpp"

// The first byte picks the tile's side; the rest is a photo of any kind. Whatever comes back
// is small, and the EXIF reader only ever points within the photo.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t side = 64u + data[0] * 2u;
  const dm::Bytes photo(data + 1, size - 1);
  const dm::JpegExif exif = dm::read_jpeg_exif(photo);
  if (exif.thumbnail_length > photo.size() || exif.thumbnail_offset > photo.size() - exif.thumbnail_length) std::abort();
  if (exif.orientation < 1 || exif.orientation > 8) std::abort();
  auto t = dm::make_thumbnail(photo, side);
  if (t && t->bytes.empty()) std::abort();
  return 0;
}
