// The update-sequence protection of MFT records: the last two bytes of every 512-byte stride
// hold the sequence number on disk, and the real bytes wait in the record's array.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace dm {

// True when the record is valid; its stride ends have then been restored in place. Index
// blocks carry the same protection under the signature "INDX".
bool apply_fixup(std::span<uint8_t> record, std::string_view signature = "FILE");

}  // namespace dm
