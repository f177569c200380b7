#include "unique_name.hpp"

#include "unicode_lower.hpp"

namespace dm {

std::string path_key(const Path& path) {
  std::string joined;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i) joined += '\\';
    joined += path[i];
  }
  return unicode_lower(joined);
}

namespace {

std::string renamed(const std::string& name, uint64_t id, uint64_t round) {
  std::string tag = " (rec" + std::to_string(id) + (round ? "-" + std::to_string(round) : "") + ")";
  auto dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0) return name.substr(0, dot) + tag + name.substr(dot);
  return name + tag;
}

}  // namespace

Path unique_name(UniqueNames& names, Path path, uint64_t id) {
  std::string key = path_key(path);
  auto it = names.find(key);
  if (it == names.end() || it->second == id) {
    names[key] = id;
    return path;
  }
  if (path.empty()) return path;
  // The renamed path can itself be taken (a file really named "photo (rec9).jpg", or one
  // renamed before): two entries must never share a path, so keep trying until the key is
  // free. The first try is the plain "(recN)" name; later ones add a counter.
  const std::string original = path.back();
  for (uint64_t round = 0;; ++round) {
    path.back() = renamed(original, id, round);
    key = path_key(path);
    auto taken = names.find(key);
    if (taken == names.end() || taken->second == id) break;
  }
  names[key] = id;
  return path;
}

}  // namespace dm
