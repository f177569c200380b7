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
  PathResolver(std::string orphans_folder, const MftMap& map) : orphans_dir(std::move(orphans_folder)), entries(map) {
    memo.emplace(kRootRecord, Path{});
  }
  std::string orphans_dir;
  const MftMap& entries;
  std::unordered_map<uint64_t, Path> memo;  // folders only: a file is never anyone's parent
  UniqueNames names;
  uint64_t orphans = 0;
  std::unordered_set<uint64_t> resolving;  // the chain being walked, to catch parent cycles
};

// The record's path, or none when it has no name or lies more than 256 levels deep.
std::optional<Path> resolve_path(PathResolver& resolver, uint64_t record, uint64_t depth);

}  // namespace dm
