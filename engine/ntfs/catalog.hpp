// The listing of an NTFS volume from its $MFT entries: live and deleted files with their
// paths, the folders, and the counts of what was left out.
#pragma once

#include <optional>
#include <string>

#include "../listing.hpp"
#include "../path_filter.hpp"
#include "mft.hpp"

namespace dm {

// Records 0 to 23 are the file system's own metadata files and their reserve.
inline constexpr uint64_t kLastSystemRecord = 23;

// Takes the map by value: the listing takes over the bytes its names and data lie in. The lost
// files (ascending records, their entries in the map) are listed with the index's size and no
// data, their ids in the listing's unread_records.
VolumeListing build_ntfs_listing(MftMap map, const CatalogueOptions& options,
                                 const std::vector<LostRecord>& lost = {});

}  // namespace dm
