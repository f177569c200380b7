// Names lower-cased by the Unicode rules, as the catalogue sorts and searches them. Nearly every
// name is ASCII, and for those the Unicode lower case is the ASCII one: that path allocates
// nothing beyond the output and touches no table.
#pragma once

#include <string>
#include <string_view>

#include "engine/plan/unicode_lower.hpp"

namespace dm {

// out = the lower-cased name; out's buffer is reused.
inline void fold_name(std::string_view name, std::string& out) {
  out.assign(name);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      out = unicode_lower(name);
      return;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
}

}  // namespace dm
