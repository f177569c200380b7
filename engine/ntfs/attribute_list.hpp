// $ATTRIBUTE_LIST: where the parts of a record's attributes live once they overflow it.
#pragma once

#include <cstdint>
#include <vector>

#include "../bytes.hpp"

namespace dm {

// A list's value is read into memory whole; anything larger than this is corruption (a real
// list of a heavily fragmented file stays far below it) and is refused.
inline constexpr uint64_t kMaxAttributeListSize = 1ull << 20;

// The distinct record numbers that hold $DATA parts, ascending (the base record included when
// the list names it).
std::vector<uint64_t> attribute_list_records(Bytes list);

}  // namespace dm
