#include "listing.hpp"

#include <algorithm>

namespace dm {

bool path_less(const Path& a, const Path& b) {
  // std::string compares as unsigned char through char_traits<char>::compare (memcmp).
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](const std::string& x, const std::string& y) { return x.compare(y) < 0; });
}

void sort_folder_paths(std::vector<Path>& paths) { std::stable_sort(paths.begin(), paths.end(), path_less); }

void sort_entries_by_path(std::vector<ListingEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ListingEntry& a, const ListingEntry& b) { return path_less(a.path, b.path); });
}

}  // namespace dm
