// What a JPEG's EXIF block says about showing it small: how the camera was held, and where the
// thumbnail the camera stored beside the photo lies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/bytes.hpp"

namespace dm {

struct JpegExif {
  // The TIFF orientation (1 upright, 2-8 the mirrors and quarter turns); 1 when absent or not 1-8.
  uint16_t orientation = 1;
  // The embedded thumbnail's place in the file; length 0 when there is none, or it lies past
  // the bytes given.
  size_t thumbnail_offset = 0;
  size_t thumbnail_length = 0;
};

// Reads the first "Exif" APP1 segment before the image data. Anything malformed yields the
// defaults, never an error: the photo itself may still decode.
JpegExif read_jpeg_exif(Bytes file);

}  // namespace dm
