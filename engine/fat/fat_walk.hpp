// The directory walk of a FAT or exFAT volume: every live and deleted file and folder reachable
// from the root, as the volume's listing.
#pragma once

#include "../io_error.hpp"
#include "../listing.hpp"
#include "fat_volume.hpp"

namespace dm::fat {

// A read error ends the walk and is returned; damaged directories are read as far as they go.
// Folders are read ahead on the calling thread and decoded by worker threads.
IoResult<VolumeListing> build_fat_listing(const FatVolume& volume, const CatalogueOptions& options);
// The same with a given number of worker threads; 0 decodes every folder on the calling thread.
IoResult<VolumeListing> build_fat_listing(const FatVolume& volume, const CatalogueOptions& options, unsigned workers);

}  // namespace dm::fat
