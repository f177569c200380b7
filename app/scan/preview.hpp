// A photo of the catalogue as a small picture in a "data:" URL, for its tile. The page shows no
// larger picture, so moving and decoding the whole photo there would buy nothing: a camera's
// 6 MB photo became a 6 MB reply and seconds of the page's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bytes.hpp"
#include "scan.hpp"
#include "thumbnail.hpp"

namespace dm {

// The largest file that is previewed: 25 MiB.
inline constexpr uint64_t kMaxPreviewBytes = 25ull << 20;

// Standard Base64 (RFC 4648 alphabet, "=" padding).
std::string base64_encode(Bytes bytes);

// The thumbnail (see make_thumbnail) for a tile that needs `side` pixels on its longer side.
// None for an unknown id, an extension other than jpg, jpeg, png, gif, webp and bmp, a size
// of 0 or above 25 MiB, a read error, data that is all zeros (never written, or lost), or a
// picture that does not decode.
std::optional<std::string> preview_file(const Scan& scan, uint32_t id, uint32_t side = kThumbnailSide);

}  // namespace dm
