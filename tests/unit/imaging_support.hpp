// Helpers shared by the imaging unit tests.
#pragma once

#include <sstream>
#include <string>

#include "engine/imaging/map.hpp"

namespace dm::imaging::test {

// "pos:size<letter> ..." in decimal, the blocks of a map at a glance.
inline std::string render(const ImagingMap& m) {
  std::ostringstream o;
  m.for_each_block([&](const MapBlock& b) { o << b.pos << ':' << b.size << status_letter(b.status) << ' '; });
  std::string s = o.str();
  if (!s.empty()) s.pop_back();
  return s;
}

}  // namespace dm::imaging::test
