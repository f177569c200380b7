#include "listing.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace dm {

bool path_less(const Path& a, const Path& b) { return a < b; }

void sort_folder_paths(std::vector<Path>& paths) { std::stable_sort(paths.begin(), paths.end(), path_less); }

namespace {

// The positions of the entries in path order. Sorting positions and moving each entry once is
// much cheaper than merge-sorting the entries themselves: a volume of memory cards lists
// hundreds of thousands of them.
template <typename Entries>
std::vector<size_t> path_order(const Entries& entries) {
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return path_less(entries[a].path, entries[b].path); });
  return order;
}

}  // namespace

std::vector<ListingEntry> entries_sorted_by_path(std::deque<ListingEntry>&& entries) {
  const std::vector<size_t> order = path_order(entries);
  std::vector<ListingEntry> out;
  out.reserve(entries.size());
  for (size_t i : order) out.push_back(std::move(entries[i]));
  entries.clear();
  return out;
}

void sort_entries_by_path(std::vector<ListingEntry>& entries) {
  std::vector<size_t> order = path_order(entries);
  // Applied in place, one cycle of the permutation at a time, so that no second list is made:
  // the entry that started the cycle is swapped along it until it reaches its place.
  for (size_t start = 0; start < order.size(); ++start) {
    size_t at = start;
    while (order[at] != start) {
      const size_t from = order[at];
      std::swap(entries[at], entries[from]);
      order[at] = at;
      at = from;
    }
    order[at] = at;
  }
}

}  // namespace dm
