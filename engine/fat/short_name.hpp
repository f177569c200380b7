// 8.3 names of FAT directory entries.
#pragma once

#include <cstdint>
#include <string>

#include "../bytes.hpp"

namespace dm::fat {

// One name field (8 or 3 bytes): printable ASCII stays, any other byte becomes "_", trailing
// blanks go, letters are lower-cased when the entry's case flag says so.
std::string decode_short_name_field(Bytes field, bool lower_case);

// "NAME.EXT" of a 32-byte entry. A deleted entry has lost its first character: it becomes "_".
std::string format_short_name(Bytes entry, bool deleted);

// The checksum a long name's parts carry of the 11-byte 8.3 name.
uint8_t short_name_checksum(Bytes name11);

}  // namespace dm::fat
