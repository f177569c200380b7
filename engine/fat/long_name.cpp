#include "long_name.hpp"

#include <array>

#include "../utf8.hpp"
#include "short_name.hpp"

namespace dm::fat {

LongNamePart parse_long_name_part(Bytes e) {
  LongNamePart p;
  p.checksum = u8_at(e, 13);
  static constexpr std::array<size_t, 13> kUnitOffsets = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  for (size_t i = 0; i < 13; ++i) p.units[i] = le16(e, kUnitOffsets[i]);
  return p;
}

std::optional<std::string> assemble_long_name(const std::vector<LongNamePart>& parts, Bytes short_entry,
                                              bool deleted) {
  if (parts.empty() || short_entry.size() < 11) return std::nullopt;
  uint8_t sum = parts.front().checksum;
  for (const auto& p : parts)
    if (p.checksum != sum) return std::nullopt;
  std::array<uint8_t, 11> name{};
  for (size_t i = 0; i < 11; ++i) name[i] = short_entry[i];
  bool matches = false;
  if (deleted) {
    for (int first = 1; first <= 255 && !matches; ++first) {
      name[0] = static_cast<uint8_t>(first);
      matches = short_name_checksum(name) == sum;
    }
  } else {
    matches = short_name_checksum(name) == sum;
  }
  if (!matches) return std::nullopt;
  // The part written last on disk, nearest the 8.3 entry, holds the start of the name.
  std::vector<uint16_t> units;
  units.reserve(parts.size() * 13);
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    for (uint16_t u : it->units) {
      if (u == 0x0000 || u == 0xFFFF) return utf16_to_utf8(units);
      units.push_back(u);
    }
  }
  return utf16_to_utf8(units);
}

}  // namespace dm::fat
