// How much of a found file's data the copy holds: every byte of it copied (intact), some byte
// not (damaged), the file system itself short of data (partial), or no map to tell (unchecked).
#pragma once

#include <cstddef>

#include "engine/imaging/map.hpp"
#include "engine/listing.hpp"
#include "scan.hpp"

namespace dm {

// entry is the volume's listing entry number `index`; map is the image's, when it has one.
FileState check_entry(const ScanVolume& volume, size_t index, const ListingEntry& entry,
                      const imaging::ImagingMap* map);

}  // namespace dm
