#include "long_name.hpp"

#include <array>

#include "../utf8.hpp"
#include "short_name.hpp"

namespace dm::fat {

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
  // units are read where they lie in the parts rather than gathered first: a folder holds one
  // long name per file, and a buffer for each would cost more than the decoding.
  const size_t last = parts.size() - 1;
  auto unit_at = [&](size_t k) { return parts[last - k / kUnitsPerPart].units[k % kUnitsPerPart]; };
  const size_t total = parts.size() * kUnitsPerPart;
  size_t count = 0;
  while (count < total && unit_at(count) != 0x0000 && unit_at(count) != 0xFFFF) ++count;
  return utf16_to_utf8(count, unit_at);
}

}  // namespace dm::fat
