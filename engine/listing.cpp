#include "listing.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace dm {

bool path_less(const Path& a, const Path& b) {
  // std::string compares as unsigned char through char_traits<char>::compare (memcmp).
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](const std::string& x, const std::string& y) { return x.compare(y) < 0; });
}

void sort_folder_paths(std::vector<Path>& paths) { std::stable_sort(paths.begin(), paths.end(), path_less); }

namespace {

// Every path written into one buffer, its components separated by a 0 byte. As long as no
// component holds a 0 byte, comparing two flat forms byte-wise orders them exactly as path_less
// does (a component that is a prefix of the other ends at 0 or at the end, both lower than any
// other byte), and one memcmp over contiguous memory is far cheaper than walking two vectors of
// strings. Returns false, leaving the order alone, when some component does hold a 0 byte.
template <typename Entries>
bool order_by_flat_paths(const Entries& entries, std::vector<size_t>& order) {
  size_t total = 0;
  for (const ListingEntry& e : entries) {
    for (const std::string& c : e.path) {
      if (c.find('\0') != std::string::npos) return false;
      total += c.size() + 1;
    }
  }
  std::string flat;
  flat.reserve(total);
  std::vector<std::pair<size_t, size_t>> span(entries.size());  // offset and length in flat
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t start = flat.size();
    const Path& p = entries[i].path;
    for (size_t k = 0; k < p.size(); ++k) {
      if (k) flat += '\0';
      flat += p[k];
    }
    span[i] = {start, flat.size() - start};
  }
  const std::string_view all(flat);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return all.substr(span[a].first, span[a].second) < all.substr(span[b].first, span[b].second);
  });
  return true;
}

// The positions of the entries in path order. Sorting positions and moving each entry once is
// much cheaper than merge-sorting the entries themselves: a volume of memory cards lists
// hundreds of thousands of them.
template <typename Entries>
std::vector<size_t> path_order(const Entries& entries) {
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (!order_by_flat_paths(entries, order))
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
