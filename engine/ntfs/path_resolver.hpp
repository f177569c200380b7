// Placing a record in its parent's folder under a valid, unique Windows name; records whose
// parent chain is broken become orphans.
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
  PathResolver(std::string_view orphans_folder, const MftMap& map) : orphans_dir{orphans_folder} {
    for (const MftEntry& e : map)
      if (e.in_use && e.is_dir) folders[e.record] = e;
    memo.emplace(kRootRecord, Path{});
  }
  const Path orphans_dir;
  MftMap folders;
  // Folders only (a file is never anyone's parent); a path never moves once remembered.
  std::unordered_map<uint64_t, Path> memo;
  UniqueNames names;
  std::unordered_map<const Path*, uint32_t> folder_keys;  // a parent's number in names
  uint64_t orphans = 0;
  std::unordered_set<uint64_t> resolving;  // the chain being walked, to catch parent cycles
};

// Where a record lies: the path of its folder (the root, a remembered folder or the orphans
// folder, all owned by the resolver) and its own name there.
struct PlacedName {
  const Path* folder = nullptr;
  std::string name;
};

// The record's place, or none when it has no name or lies more than 256 levels deep. Its
// name is claimed in its folder whether or not it is listed; the resolver's table refers to
// the entry's name, which must outlive the resolver.
std::optional<PlacedName> place_record(PathResolver& resolver, const MftEntry& entry, uint64_t depth);

// A folder record's whole path, placed once and remembered; null as for place_record.
const Path* folder_path(PathResolver& resolver, const MftEntry& folder, uint64_t depth);

}  // namespace dm
