#include "path_resolver.hpp"

#include "../plan/sanitize_file_name.hpp"

namespace dm {

std::optional<Path> resolve_path(PathResolver& res, const MftEntry& e, uint64_t depth) {
  const uint64_t r = e.record;
  if (e.is_dir)  // only folders are remembered
    if (auto m = res.memo.find(r); m != res.memo.end()) return m->second;
  if (!e.name || depth > kMaxPathDepth) return std::nullopt;
  std::string name = sanitize_file_name(*e.name);

  std::optional<Path> parent_path;
  const Path* known_parent = nullptr;  // a remembered folder's path, built on without a copy
  if (e.parent == kRootRecord) {
    parent_path = Path{};
  } else if (auto m = res.memo.find(e.parent); m != res.memo.end()) {
    // A remembered folder is never on the chain being resolved; the checks are those below.
    const MftEntry* p = res.folders.find(e.parent);
    if (p && p->in_use && p->is_dir && p->sequence == e.parent_sequence) known_parent = &m->second;
  } else if (!res.resolving.contains(e.parent)) {
    // A parent that is already on the chain being resolved is a cycle: without this test the
    // loop would only end at the depth limit, with the same names repeated along the way.
    const MftEntry* p = res.folders.find(e.parent);
    if (p && p->in_use && p->is_dir && p->sequence == e.parent_sequence) {
      res.resolving.insert(r);
      parent_path = resolve_path(res, *p, depth + 1);
      res.resolving.erase(r);
    }
  }

  Path path;
  if (known_parent) {
    path = Path(*known_parent, name);
  } else if (parent_path) {
    path = std::move(*parent_path);
    path.push_back(name);
  } else {
    ++res.orphans;
    path = Path{res.orphans_dir, std::to_string(r) + "_" + name};
  }
  path = unique_name(res.names, std::move(path), r);
  if (e.is_dir) res.memo.emplace(r, path);
  return path;
}

}  // namespace dm
