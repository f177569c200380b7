// Long names: the UTF-16 parts that precede a FAT 8.3 entry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "../bytes.hpp"

namespace dm::fat {

inline constexpr size_t kUnitsPerPart = 13;

// One long-name directory entry.
struct LongNamePart {
  uint8_t checksum = 0;
  std::array<uint16_t, kUnitsPerPart> units{};
};

LongNamePart parse_long_name_part(Bytes entry);

// The long name the pending parts spell for the 8.3 entry that follows them, or nothing when
// their checksums disagree with each other or with the 8.3 name. A deleted entry has lost its
// first byte, so every value it may have had is tried.
std::optional<std::string> assemble_long_name(std::span<const LongNamePart> parts, Bytes short_entry, bool deleted);

}  // namespace dm::fat
