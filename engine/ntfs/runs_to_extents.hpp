#pragma once

#include <cstdint>
#include <vector>

#include "../listing.hpp"

namespace dm {

// The volume-relative byte extents of an entry's data, cut at its length: extent data as it
// stands, NTFS attribute data as the byte ranges of its allocated runs.
std::vector<Extent> ntfs_runs_to_extents(uint64_t cluster_size, const EntryData& data);

}  // namespace dm
