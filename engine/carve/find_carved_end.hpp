// The format check of a candidate: does a file of this family really start here, where does
// it end, and which extension does it get.
#pragma once

#include <cstdint>
#include <optional>

#include "carve_hit.hpp"
#include "carve_reader.hpp"

namespace dm {

// None when the structure is not such a file, reaches past its family's limit or the image,
// or the job was cancelled during the walk.
std::optional<CarveHit> find_carved_end(CarveReader& reader, CarveKind kind, uint64_t offset);

}  // namespace dm
