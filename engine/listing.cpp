#include "listing.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

namespace dm {

void sort_folder_paths(std::vector<Path>& paths) { std::stable_sort(paths.begin(), paths.end()); }

namespace {

// The 8 bytes of text from depth on as a big-endian number, so that comparing numbers compares
// the bytes (zeros past the end).
uint64_t chunk_at(std::string_view text, size_t depth) {
  const size_t left = text.size() > depth ? text.size() - depth : 0;
  unsigned char bytes[8] = {};
  if (left) std::memcpy(bytes, text.data() + depth, std::min<size_t>(left, 8));
  uint64_t v;
  std::memcpy(&v, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) v = std::byteswap(v);
  return v;
}

// How many of those 8 bytes the text has, 9 when it goes on past them.
uint32_t bytes_at(uint32_t length, size_t depth) {
  return length > depth ? static_cast<uint32_t>(std::min<size_t>(length - depth, 9)) : 0;
}

// The positions of the entries in path order (the order of the paths' texts, then their
// component counts, then their positions, which is the stable path order). Sorting positions
// and moving each entry once is much cheaper than merge-sorting the entries themselves, and the
// texts are sorted 8 bytes at a time, most significant first: paths of one folder share long
// prefixes, which a comparison sort would compare again at every step.
std::vector<uint32_t> path_order(const ListingEntries& entries) {
  struct Item {
    uint64_t chunk;
    const char* text;  // held here: reaching it through the entry would cost more misses
    uint32_t length;
    uint32_t at;
  };
  std::vector<Item> items;
  items.reserve(entries.size());
  for (const ListingEntry& e : entries) {
    const std::string_view t = e.path.text();
    items.push_back({0, t.data(), static_cast<uint32_t>(t.size()), static_cast<uint32_t>(items.size())});
  }
  struct Range {
    size_t begin, end, depth;
  };
  std::vector<Range> todo{{0, items.size(), 0}};
  while (!todo.empty()) {
    const Range r = todo.back();
    todo.pop_back();
    if (r.end - r.begin < 2) continue;
    const auto by_chunk = [d = r.depth](const Item& a, const Item& b) {
      return a.chunk != b.chunk ? a.chunk < b.chunk : bytes_at(a.length, d) < bytes_at(b.length, d);
    };
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(r.begin);
    const auto last = items.begin() + static_cast<std::ptrdiff_t>(r.end);
    bool alike = true;
    for (auto it = first; it != last; ++it) {
      it->chunk = chunk_at({it->text, it->length}, r.depth);
      alike = alike && it->chunk == first->chunk && bytes_at(it->length, r.depth) == bytes_at(first->length, r.depth);
    }
    if (alike && bytes_at(first->length, r.depth) > 8) {  // a shared prefix: nothing to order here
      todo.push_back({r.begin, r.end, r.depth + 8});
      continue;
    }
    if (!alike) std::sort(first, last, by_chunk);
    for (auto run = first; run != last;) {
      auto next = run + 1;
      while (next != last && !by_chunk(*run, *next)) ++next;
      if (next - run > 1) {
        if (bytes_at(run->length, r.depth) > 8) {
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
  std::vector<uint32_t> order(items.size());
  for (size_t k = 0; k < items.size(); ++k) order[k] = items[k].at;
  return order;
}

}  // namespace

void sort_entries_by_path(ListingEntries& entries) {
  // Positions are 32-bit: 4 billion entries would need hundreds of GiB of listing first.
  if (entries.size() > UINT32_MAX) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ListingEntry& a, const ListingEntry& b) { return a.path < b.path; });
    return;
  }
  std::vector<uint32_t> order = path_order(entries);
  // Applied in place, one cycle of the permutation at a time, so that no second list is made:
  // the entry that started the cycle is swapped along it until it reaches its place.
  for (size_t start = 0; start < order.size(); ++start) {
    size_t at = start;
    while (order[at] != start) {
      const size_t from = order[at];
      std::swap(entries[at], entries[from]);
      order[at] = static_cast<uint32_t>(at);
      at = from;
    }
    order[at] = static_cast<uint32_t>(at);
  }
}

}  // namespace dm
