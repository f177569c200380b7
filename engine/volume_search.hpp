// Finding volumes by their own boot sectors when no partition table can be read: the copy
// never read sector 0, or it holds neither a boot sector nor a table.
#pragma once

#include <cstdint>
#include <vector>

#include "io_error.hpp"
#include "partition.hpp"
#include "source.hpp"

namespace dm {

// Every sector of the first kDenseSearchBytes is looked at; past them, only the starts of
// kSearchStep-aligned pieces, where partitioning tools have put volumes since 2008, and the
// sector before each (an NTFS volume's backup boot sector).
inline constexpr uint64_t kDenseSearchBytes = 64ull << 20;
inline constexpr uint64_t kSearchStep = 1ull << 20;

// The volumes found, numbered from 1 in disk order, with the Search scheme; the search goes
// on after the end of each. A volume is found by its boot sector, by a FAT32 or exFAT backup
// boot sector standing for a first sector that was not read or is not a boot sector, by an
// NTFS backup boot sector at its end, or by the superblock of a kind without a reader.
//
// How much is looked at sector by sector and the step past it are the plan's; the fuzz target
// makes both small, to reach the step boundaries with a small disk.
struct SearchPlan {
  uint64_t dense_bytes = kDenseSearchBytes;
  uint64_t step = kSearchStep;
};
IoResult<std::vector<Partition>> search_volumes(const Source& source, SearchPlan plan = {});

}  // namespace dm
