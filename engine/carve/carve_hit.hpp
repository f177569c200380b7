// The families the deep search recognises and what it reports for one found file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "../bytes.hpp"

namespace dm {

enum class CarveKind : uint8_t {
  Jpeg = 0,
  Png = 1,
  Gif = 2,
  Bmp = 3,
  Pdf = 4,
  Zip = 5,
  Ole = 6,
  IsoMedia = 7,
  Riff = 8,
  Ebml = 9,
};

struct CarveHit {
  std::string ext;      // lower case, no dot
  uint64_t offset = 0;  // a multiple of 512
  uint64_t len = 0;     // at least 1; offset + len lies within the image
  uint8_t complete = 1; // 0 only for a JPEG cut short at damaged data
  bool operator==(const CarveHit&) const = default;
};

// The bytes a candidate must be tested with: a signature needs at most this many.
inline constexpr size_t kSignatureBytes = 16;

// The family whose first bytes these are; at most one. Fewer than 16 bytes never match.
std::optional<CarveKind> match_signature(Bytes first);

}  // namespace dm
