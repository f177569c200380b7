// Following a file's clusters from its first cluster to byte extents of the volume.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "../source.hpp"
#include "boot_sector.hpp"

namespace dm::fat {

// How the clusters after the first are found.
enum class ChainMode : uint8_t {
  ByFat = 0,         // the FAT's next-cluster numbers
  Contiguous = 1,    // exFAT files that keep no FAT chain
  ContiguousFree = 2,  // deleted entries: on while the next cluster is free in the FAT
};

struct ChainExtents {
  std::vector<Extent> extents;  // volume-relative; touching clusters share one extent
  bool complete = false;        // the chain covered the whole size
};

// fat: the decoded table; an index past its end has no FAT entry.
ChainExtents fat_chain_extents(const FatGeometry& geometry, std::span<const uint32_t> fat, uint32_t first,
                               uint64_t size, ChainMode mode);

}  // namespace dm::fat
