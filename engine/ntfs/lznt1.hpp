// LZNT1, the compression of NTFS compressed streams (one compression unit at a time).
#pragma once

#include <cstdint>
#include <vector>

#include "../bytes.hpp"

namespace dm {

// Decompresses at most limit bytes; a malformed chunk ends the output where it stands.
std::vector<uint8_t> lznt1_decompress(Bytes input, uint64_t limit);

}  // namespace dm
