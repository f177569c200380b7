// The directory walk of a FAT or exFAT volume: every live and deleted file and folder reachable
// from the root, as the volume's listing.
#pragma once

#include "../io_error.hpp"
#include "../listing.hpp"
#include "fat_volume.hpp"

namespace dm::fat {

// A read error ends the walk and is returned; damaged directories are read as far as they go.
IoResult<VolumeListing> build_fat_listing(const FatVolume& volume, const CatalogueOptions& options);

}  // namespace dm::fat
