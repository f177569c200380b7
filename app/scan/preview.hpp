// A photo of the catalogue as a "data:" URL the page can show as a thumbnail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bytes.hpp"
#include "scan.hpp"

namespace dm {

// The largest file that is previewed: 25 MiB.
inline constexpr uint64_t kMaxPreviewBytes = 25ull << 20;

// Standard Base64 (RFC 4648 alphabet, "=" padding).
std::string base64_encode(Bytes bytes);

// None for an unknown id, an extension other than jpg, jpeg, png, gif, webp and bmp, a size
// of 0 or above 25 MiB, a read error, or data that is all zeros (never written, or lost).
std::optional<std::string> preview_file(const Scan& scan, uint32_t id);

}  // namespace dm
