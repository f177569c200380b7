#include "listing.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

namespace dm {

bool path_less(const Path& a, const Path& b) { return a < b; }

void sort_folder_paths(std::vector<Path>& paths) { std::stable_sort(paths.begin(), paths.end(), path_less); }

namespace {

// The 8 bytes of text from depth on as a big-endian number, so that comparing numbers compares
// the bytes (zeros past the end); `have` is how many of them the text has, 9 when it goes on.
uint64_t chunk_at(std::string_view text, size_t depth, uint32_t& have) {
  const size_t left = text.size() > depth ? text.size() - depth : 0;
  unsigned char bytes[8] = {};
  if (left) std::memcpy(bytes, text.data() + depth, std::min<size_t>(left, 8));
  have = left > 8 ? 9 : static_cast<uint32_t>(left);
  uint64_t v;
  std::memcpy(&v, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) v = std::byteswap(v);
  return v;
}

// The positions of the entries in path order (the order of the paths' texts, then their
// component counts, then their positions, which is the stable path order). Sorting positions
// and moving each entry once is much cheaper than merge-sorting the entries themselves, and the
// texts are sorted 8 bytes at a time, most significant first: paths of one folder share long
// prefixes, which a comparison sort would compare again at every step.
template <typename Entries>
std::vector<size_t> path_order(const Entries& entries) {
  struct Item {
    uint64_t chunk;
    std::string_view text;  // held here: reaching it through the entry would cost more misses
    uint32_t have;
    size_t at;
  };
  std::vector<Item> items(entries.size());
  size_t i = 0;
  for (const ListingEntry& e : entries) {
    items[i].at = i;
    items[i].text = e.path.text();
    ++i;
  }
  struct Range {
    size_t begin, end, depth;
  };
  std::vector<Range> todo{{0, items.size(), 0}};
  const auto by_chunk = [](const Item& a, const Item& b) {
    return a.chunk != b.chunk ? a.chunk < b.chunk : a.have < b.have;
  };
  while (!todo.empty()) {
    const Range r = todo.back();
    todo.pop_back();
    if (r.end - r.begin < 2) continue;
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(r.begin);
    const auto last = items.begin() + static_cast<std::ptrdiff_t>(r.end);
    bool alike = true;
    for (auto it = first; it != last; ++it) {
      it->chunk = chunk_at(it->text, r.depth, it->have);
      alike = alike && it->chunk == first->chunk && it->have == first->have;
    }
    if (alike && first->have > 8) {  // a shared prefix: nothing to order at this depth
      todo.push_back({r.begin, r.end, r.depth + 8});
      continue;
    }
    if (!alike) std::sort(first, last, by_chunk);
    for (auto run = first; run != last;) {
      auto next = run + 1;
      while (next != last && !by_chunk(*run, *next)) ++next;
      if (next - run > 1) {
        if (run->have > 8) {
          todo.push_back({static_cast<size_t>(run - items.begin()), static_cast<size_t>(next - items.begin()),
                          r.depth + 8});
        } else {  // equal texts
          std::sort(run, next, [&](const Item& a, const Item& b) {
            const size_t ca = entries[a.at].path.size(), cb = entries[b.at].path.size();
            return ca != cb ? ca < cb : a.at < b.at;
          });
        }
      }
      run = next;
    }
  }
  std::vector<size_t> order(items.size());
  for (size_t k = 0; k < items.size(); ++k) order[k] = items[k].at;
  return order;
}

}  // namespace

void sort_entries_by_path(ListingEntries& entries) {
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
