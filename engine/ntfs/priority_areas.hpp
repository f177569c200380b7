// The areas an imaging run copies first: the disk's ends, every partition's head and tail,
// and each NTFS volume's $MFT. Without them the later analysis cannot list anything.
#pragma once

#include <vector>

#include "../source.hpp"

namespace dm {

inline constexpr uint64_t kDiskEndArea = 1ull << 20;
inline constexpr uint64_t kPartitionHeadArea = 64ull << 10;
inline constexpr uint64_t kPartitionTailArea = 4ull << 10;

// Absolute byte ranges in the order found; neither sorted nor merged, and they may reach past
// a partition's or the source's end. Never fails: what cannot be read adds no area.
std::vector<Extent> plan_metadata_areas(const Source& source);

}  // namespace dm
