// The listing of an NTFS volume from its $MFT entries: live and deleted files with their
// paths, the folders, and the counts of what was left out.
#pragma once

#include <optional>
#include <string>

#include "../listing.hpp"
#include "mft.hpp"

namespace dm {

// Records 0 to 23 are the file system's own metadata files and their reserve.
inline constexpr uint64_t kLastSystemRecord = 23;

// Takes the map by value: the entries' data attributes move into the listing.
VolumeListing build_ntfs_listing(MftMap map, const CatalogueOptions& options);

// "/" becomes "\", outer backslashes go, the text is lower-cased; none stays none.
std::optional<std::string> build_path_filter(const std::optional<std::string>& filter);
// True without a filter; else the lower-cased path joined with "\" starts with the filter.
bool path_filter_matches(const std::optional<std::string>& filter, const Path& path);

}  // namespace dm
