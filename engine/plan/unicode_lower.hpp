// Full Unicode lower-casing (multi-character mappings and the final sigma included), from
// tables generated at build time; never the C library's locale-dependent towlower.
#pragma once

#include <string>
#include <string_view>

namespace dm {

// Lower-cases UTF-8 text. Bytes that are not valid UTF-8 pass through unchanged.
std::string unicode_lower(std::string_view utf8);

// The same, replacing the text it is given; keys built once per listed name use it to spare a
// second string.
void unicode_lower_in_place(std::string& utf8);

}  // namespace dm
