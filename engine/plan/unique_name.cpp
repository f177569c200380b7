#include "unique_name.hpp"

#include <algorithm>

#include "unicode_lower.hpp"

namespace dm {

std::string path_key(const Path& path) {
  size_t length = path.empty() ? 0 : path.size() - 1;
  for (const std::string& c : path) length += c.size();
  std::string joined;
  joined.reserve(length);
  for (size_t i = 0; i < path.size(); ++i) {
    if (i) joined += '\\';
    joined += path[i];
  }
  // Plain ASCII is lower-cased in place, sparing a second string per key.
  if (!std::all_of(joined.begin(), joined.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
    return unicode_lower(joined);
  for (char& ch : joined)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  return joined;
}

namespace {

std::string renamed(const std::string& name, uint64_t id, uint64_t round) {
  std::string tag = " (rec";
  tag += std::to_string(id);
  if (round) {
    tag += '-';
    tag += std::to_string(round);
  }
  tag += ')';
  auto dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0) return name.substr(0, dot) + tag + name.substr(dot);
  return name + tag;
}

}  // namespace

Path unique_name(UniqueNames& names, Path path, uint64_t id) {
  auto [it, added] = names.try_emplace(path_key(path), id);
  if (added || it->second == id) return path;
  if (path.empty()) return path;
  // The renamed path can itself be taken (a file really named "photo (rec9).jpg", or one
  // renamed before): two entries must never share a path, so keep trying until the key is
  // free. The first try is the plain "(recN)" name; later ones add a counter.
  const std::string original = path.back();
  std::string key;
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
