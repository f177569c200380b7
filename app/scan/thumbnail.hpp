// A photo made small for its tile: the camera's own thumbnail when it is good enough, otherwise
// the photo decoded at a reduced scale, turned upright and encoded again. Decoders meet hostile
// bytes here, so every photo is measured before it is decoded and refused above the caps.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/bytes.hpp"

namespace dm {

// The longer side a scaled thumbnail gets, unless the tile asks for more (up to the largest).
inline constexpr uint32_t kThumbnailSide = 256;
inline constexpr uint32_t kLargestThumbnailSide = 512;
// Pixels a JPEG may claim: above every camera's photo, yet its reduced decoding stays small.
inline constexpr uint64_t kMaxJpegPixels = 120'000'000;
// Pixels any other picture may claim: those decode whole, four bytes a pixel, before scaling.
inline constexpr uint64_t kMaxOtherPixels = 40'000'000;
// What one JPEG decoding may allocate (a progressive photo keeps all its coefficients).
inline constexpr long kMaxJpegDecoderBytes = 384l << 20;

struct Thumbnail {
  std::string_view mime;  // "image/jpeg" or "image/png"
  std::vector<uint8_t> bytes;
};

// side: the longer side in pixels the tile needs at the screen's scale. None when the bytes are
// no JPEG, PNG, GIF, WebP or BMP, claim more pixels than the caps, or decode to nothing at all.
std::optional<Thumbnail> make_thumbnail(Bytes photo, uint32_t side);

}  // namespace dm
