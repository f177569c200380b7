// Names lower-cased by the Unicode rules, as the catalogue sorts and searches them. Nearly every
// name is ASCII or of letters two bytes long, and those are lower-cased in the output's own
// buffer: nothing is allocated beyond it.
#pragma once

#include <string>
#include <string_view>

#include "engine/plan/unicode_lower.hpp"

namespace dm {

// out = the lower-cased name; out's buffer is reused.
inline void fold_name(std::string_view name, std::string& out) {
  out.assign(name);
  unicode_lower_in_place(out);
}

}  // namespace dm
