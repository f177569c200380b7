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
  // Sorting positions and moving each entry once is much cheaper than merge-sorting the entries
  // themselves: a volume of memory cards lists hundreds of thousands of them.
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return path_less(entries[a].path, entries[b].path); });
  // Applied in place, one cycle of the permutation at a time, so that no second list is made.
  for (size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    ListingEntry held = std::move(entries[start]);
    size_t at = start;
    while (order[at] != start) {
      size_t from = order[at];
      entries[at] = std::move(entries[from]);
      order[at] = at;
      at = from;
    }
    entries[at] = std::move(held);
    order[at] = at;
  }
}

}  // namespace dm
