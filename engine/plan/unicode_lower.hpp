// Full Unicode lower-casing (multi-character mappings and the final sigma included), from
// tables generated at build time; never the C library's locale-dependent towlower.
#pragma once

#include <string>
#include <string_view>

namespace dm {

// Lower-cases UTF-8 text. Bytes that are not valid UTF-8 pass through unchanged.
std::string unicode_lower(std::string_view utf8);

}  // namespace dm
