// Turning a record's parent chain into a path of valid, unique Windows names; records whose
// chain is broken become orphans.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "../listing.hpp"
#include "../plan/unique_name.hpp"
#include "mft.hpp"

namespace dm {

inline constexpr uint64_t kRootRecord = 5;
inline constexpr uint64_t kMaxPathDepth = 256;

struct PathResolver {
  // Keeps a copy of the map's folders in use: only those can be anyone's parent, and the map
  // itself is then free to be consumed while the listing is built. The map must be finished.
  PathResolver(std::string orphans_folder, const MftMap& map) : orphans_dir(std::move(orphans_folder)) {
    for (const MftEntry& e : map)
      if (e.in_use && e.is_dir) folders[e.record] = e;
    memo.emplace(kRootRecord, Path{});
  }
  std::string orphans_dir;
  MftMap folders;
  std::unordered_map<uint64_t, Path> memo;  // folders only: a file is never anyone's parent
  UniqueNames names;
  uint64_t orphans = 0;
  std::unordered_set<uint64_t> resolving;  // the chain being walked, to catch parent cycles
};

// The entry's path, or none when it has no name or lies more than 256 levels deep.
std::optional<Path> resolve_path(PathResolver& resolver, const MftEntry& entry, uint64_t depth);

}  // namespace dm
