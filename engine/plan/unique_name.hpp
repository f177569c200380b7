#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "../listing.hpp"

namespace dm {

// Path keys (components joined with "\", fully lower-cased) and the entry that owns each.
// One map per volume listing.
using UniqueNames = std::unordered_map<std::string, uint64_t>;

std::string path_key(const Path& path);

// Returns the path, its last component renamed "stem (recID).ext" when another entry already
// owns a path that differs only in letter case, and registers the result under id.
Path unique_name(UniqueNames& names, Path path, uint64_t id);

}  // namespace dm
