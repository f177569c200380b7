#include "listing.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

namespace dm {

void sort_folder_paths(std::vector<Path>& paths) { std::stable_sort(paths.begin(), paths.end()); }

const Path& ListingEntry::folder() const {
  static const Path root;
  return folder_ ? *folder_ : root;
}

VolumeListing::VolumeListing(const VolumeListing& o)
    : folders(o.folders),
      total_bytes(o.total_bytes),
      orphans(o.orphans),
      deleted_skipped(o.deleted_skipped),
      encrypted_skipped(o.encrypted_skipped),
      system_skipped(o.system_skipped),
      incomplete(o.incomplete),
      unread_records(o.unread_records),
      incomplete_folders(o.incomplete_folders) {
  std::map<const Path*, const Path*> copied;
  for (const Path& f : o.entry_folders) copied[&f] = add_entry_folder(f);
  for (const auto& [path, folder] : o.folder_lookup_) folder_lookup_.emplace(path, copied.at(folder));
  for (const ListingEntry& e : o.entries) {
    const Path* folder = e.folder_ ? copied.at(e.folder_) : nullptr;
    const Bytes data = bytes.store(e.packed().bytes());
    add(folder, bytes.store(e.name()), {data.data(), e.data_size_}, e.id, e.size, e.mtime);
  }
}

VolumeListing& VolumeListing::operator=(const VolumeListing& o) {
  if (this != &o) *this = VolumeListing(o);
  return *this;
}

const Path* VolumeListing::add_entry_folder(Path folder) { return &entry_folders.emplace_back(std::move(folder)); }

bool VolumeListing::has_root_folder(std::string_view name) const {
  for (const Path& p : entry_folders)
    if (!p.empty() && p.front() == name) return true;
  for (const Path& p : folders)
    if (p.size() >= 1 && p.front() == name) return true;
  return false;
}

namespace {

// Where the block of items whose first component is `from` lies in a range in path order, and
// where it goes once that component is `to`: [first, last) moves to just before `to_at`. Paths
// order by their first component before anything else (a component ends in a 0 byte, below any
// byte of a name), so a block of one first component is contiguous.
template <typename It, typename First>
void move_block(It begin, It end, std::string_view from, std::string_view to, First first_of) {
  const It first = std::partition_point(begin, end, [&](const auto& x) { return first_of(x) < from; });
  const It last = std::partition_point(first, end, [&](const auto& x) { return first_of(x) == from; });
  if (first == last) return;
  if (to < from) {
    const It at = std::partition_point(begin, first, [&](const auto& x) { return first_of(x) < to; });
    std::rotate(at, first, last);
  } else {
    const It at = std::partition_point(last, end, [&](const auto& x) { return first_of(x) < to; });
    std::rotate(first, last, at);
  }
}

std::string_view first_component(const ListingEntry& e) { return e.folder().empty() ? e.name() : e.folder().front(); }

}  // namespace

void VolumeListing::rename_root_folder(std::string_view from, std::string_view to, bool in_path_order) {
  // Moved first, while the paths still say where each block lies.
  if (in_path_order) {
    const std::string was(from);  // `from` may view a path that is about to change
    move_block(entries.begin(), entries.end(), was, to, first_component);
    move_block(folders.begin(), folders.end(), was, to,
               [](const Path& p) { return p.empty() ? std::string_view() : p.front(); });
  }
  auto renamed = [&](const Path& p) {
    Path out{to};
    size_t k = 0;
    for (std::string_view c : p)
      if (k++ > 0) out.push_back(c);
    return out;
  };
  // In place: entries point at their folder's path.
  for (Path& p : entry_folders)
    if (!p.empty() && p.front() == from) p = renamed(p);
  for (Path& p : folders)
    if (!p.empty() && p.front() == from) p = renamed(p);
  std::map<Path, const Path*> lookup;
  for (auto& [path, folder] : folder_lookup_)
    lookup.emplace(!path.empty() && path.front() == from ? renamed(path) : path, folder);
  folder_lookup_ = std::move(lookup);
}

void VolumeListing::add(const Path* folder, std::string_view name, PackedData data, uint64_t id, uint64_t size,
                        uint64_t mtime) {
  ListingEntry& e = entries.emplace_back();
  e.id = id;
  e.size = size;
  e.mtime = mtime;
  e.folder_ = folder;
  e.name_ = name.data();
  e.name_size_ = static_cast<uint32_t>(name.size());
  e.data_ = data.at;
  e.data_size_ = data.size;
}

void VolumeListing::add(const Path& path, const EntryData& data, uint64_t id, uint64_t size, uint64_t mtime) {
  Path folder = path;
  std::string_view name;
  if (!path.empty()) {
    name = path.back();
    folder = Path();
    size_t left = path.size() - 1;
    for (std::string_view c : path) {
      if (left-- == 0) break;
      folder.push_back(c);
    }
  }
  auto it = folder_lookup_.find(folder);
  if (it == folder_lookup_.end()) {
    const Path* stored = add_entry_folder(folder);
    it = folder_lookup_.emplace(std::move(folder), stored).first;
  }
  add(it->second, bytes.store(name), pack_entry_data(data, bytes), id, size, mtime);
}

namespace {

// An entry's path text as the sort reads it: its folder's text, the 0 byte that separates
// components when the folder has any, then its name; never joined in memory.
struct Item {
  uint64_t chunk;
  const char* folder;  // held here: reaching them through the entry would cost more misses
  const char* name;
  uint32_t prefix;  // the folder's text and its separator
  uint32_t name_size;
  uint32_t at;

  uint32_t length() const { return prefix + name_size; }

  // The 8 bytes of text from depth on as a big-endian number, so that comparing numbers
  // compares the bytes (zeros past the end).
  uint64_t chunk_at(size_t depth) const {
    unsigned char bytes[8] = {};
    size_t filled = 0;
    if (depth < prefix) {
      const size_t folder_size = prefix - 1;  // a prefix that is not empty ends with the separator
      if (depth < folder_size) {
        filled = std::min<size_t>(folder_size - depth, 8);
        std::memcpy(bytes, folder + depth, filled);
      }
      if (filled < 8 && depth + filled < prefix) ++filled;  // the separator, already 0
    }
    if (filled < 8) {
      const size_t from = depth + filled - prefix;
      if (from < name_size) std::memcpy(bytes + filled, name + from, std::min<size_t>(name_size - from, 8 - filled));
    }
    uint64_t v;
    std::memcpy(&v, bytes, 8);
    if constexpr (std::endian::native == std::endian::little) v = std::byteswap(v);
    return v;
  }
};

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
  std::vector<Item> items;
  items.reserve(entries.size());
  for (const ListingEntry& e : entries) {
    const Path& f = e.folder();
    const std::string_view t = f.text();
    const std::string_view n = e.name();
    items.push_back({0, t.data(), n.data(), static_cast<uint32_t>(t.size() + (f.empty() ? 0 : 1)),
                     static_cast<uint32_t>(n.size()), static_cast<uint32_t>(items.size())});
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
      return a.chunk != b.chunk ? a.chunk < b.chunk : bytes_at(a.length(), d) < bytes_at(b.length(), d);
    };
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(r.begin);
    const auto last = items.begin() + static_cast<std::ptrdiff_t>(r.end);
    bool alike = true;
    for (auto it = first; it != last; ++it) {
      it->chunk = it->chunk_at(r.depth);
      alike = alike && it->chunk == first->chunk &&
              bytes_at(it->length(), r.depth) == bytes_at(first->length(), r.depth);
    }
    if (alike && bytes_at(first->length(), r.depth) > 8) {  // a shared prefix: nothing to order here
      todo.push_back({r.begin, r.end, r.depth + 8});
      continue;
    }
    if (!alike) std::sort(first, last, by_chunk);
    for (auto run = first; run != last;) {
      auto next = run + 1;
      while (next != last && !by_chunk(*run, *next)) ++next;
      if (next - run > 1) {
        if (bytes_at(run->length(), r.depth) > 8) {
          todo.push_back({static_cast<size_t>(run - items.begin()), static_cast<size_t>(next - items.begin()),
                          r.depth + 8});
        } else {  // equal texts
          std::sort(run, next, [&](const Item& a, const Item& b) {
            const size_t ca = entries[a.at].folder().size(), cb = entries[b.at].folder().size();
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
                     [](const ListingEntry& a, const ListingEntry& b) { return a.path() < b.path(); });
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
