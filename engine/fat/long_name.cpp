#include "long_name.hpp"

#include <array>
#include <vector>

#include "../utf8.hpp"
#include "short_name.hpp"

namespace dm::fat {

namespace {

// 255 characters at most, in parts of 13.
constexpr size_t kMaxNameParts = 20;

}  // namespace

LongNamePart parse_long_name_part(Bytes e) {
  LongNamePart p;
  p.checksum = u8_at(e, 13);
  static constexpr std::array<size_t, kUnitsPerPart> kUnitOffsets = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  for (size_t i = 0; i < kUnitsPerPart; ++i) p.units[i] = le16(e, kUnitOffsets[i]);
  return p;
}

std::optional<std::string> assemble_long_name(std::span<const LongNamePart> parts, Bytes short_entry, bool deleted) {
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
  // The part written last on disk, nearest the 8.3 entry, holds the start of the name. The
  // units of a name Windows can write fit on the stack; only a damaged run of more parts than
  // that needs the heap, and it is read whole all the same.
  std::array<uint16_t, kMaxNameParts * kUnitsPerPart> local;
  std::vector<uint16_t> spill;
  std::span<uint16_t> units(local);
  if (parts.size() > kMaxNameParts) {
    spill.resize(parts.size() * kUnitsPerPart);
    units = spill;
  }
  size_t count = 0;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    for (uint16_t u : it->units) {
      if (u == 0x0000 || u == 0xFFFF) return utf16_to_utf8(units.first(count));
      units[count++] = u;
    }
  }
  return utf16_to_utf8(units.first(count));
}

}  // namespace dm::fat
