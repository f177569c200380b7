#include "path_resolver.hpp"

#include "../plan/sanitize_file_name.hpp"

namespace dm {

std::optional<PlacedName> place_record(PathResolver& res, const MftEntry& e, uint64_t depth) {
  const uint64_t r = e.record;
  if (!e.name || depth > kMaxPathDepth) return std::nullopt;
  PlacedName placed{nullptr, sanitize_file_name(*e.name)};

  if (e.parent == kRootRecord) {
    placed.folder = &res.memo.at(kRootRecord);
  } else if (auto m = res.memo.find(e.parent); m != res.memo.end()) {
    // A remembered folder is never on the chain being resolved; the checks are those below.
    const MftEntry* p = res.folders.find(e.parent);
    if (p && p->in_use && p->is_dir && p->sequence == e.parent_sequence) placed.folder = &m->second;
  } else if (!res.resolving.contains(e.parent)) {
    // A parent that is already on the chain being resolved is a cycle: without this test the
    // loop would only end at the depth limit, with the same names repeated along the way.
    const MftEntry* p = res.folders.find(e.parent);
    if (p && p->in_use && p->is_dir && p->sequence == e.parent_sequence) {
      res.resolving.insert(r);
      placed.folder = folder_path(res, *p, depth + 1);
      res.resolving.erase(r);
    }
  }
  if (!placed.folder) {
    ++res.orphans;
    placed.folder = &res.orphans_dir;
    placed.name = std::to_string(r) + "_" + placed.name;
  }

  auto key = res.folder_keys.find(placed.folder);
  if (key == res.folder_keys.end())
    key = res.folder_keys.emplace(placed.folder, res.names.folder(*placed.folder)).first;
  // The entry's name lives in the map's bytes, which the listing keeps: the table refers to it.
  placed.name = unique_name(res.names, key->second, std::move(placed.name), r, *e.name);
  return placed;
}

const Path* folder_path(PathResolver& res, const MftEntry& e, uint64_t depth) {
  if (auto m = res.memo.find(e.record); m != res.memo.end()) return &m->second;
  std::optional<PlacedName> placed = place_record(res, e, depth);
  if (!placed) return nullptr;
  return &res.memo.emplace(e.record, Path(*placed->folder, placed->name)).first->second;
}

}  // namespace dm
