#include "folder_tree.hpp"

#include <algorithm>

#include "engine/packed_data.hpp"
#include "name_fold.hpp"

namespace dm {

uint32_t add_folder(Scan& scan, std::string_view key, std::string_view name, std::optional<uint32_t> parent) {
  if (auto it = scan.folder_index.find(key); it != scan.folder_index.end()) return it->second;
  const auto row = static_cast<uint32_t>(scan.folders.size());
  scan.folder_index.emplace(std::string(key), row);
  ScanFolder& f = scan.folders.emplace_back();
  f.key = key;
  f.name = name;
  f.parent = parent;
  if (parent) scan.folders[*parent].children.push_back(row);
  return row;
}

std::vector<uint32_t> folder_chain(const Scan& scan, uint32_t row) {
  std::vector<uint32_t> chain{row};
  for (auto p = scan.folders[row].parent; p; p = scan.folders[*p].parent) chain.push_back(*p);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

void collect_folder_files(const Scan& scan, uint32_t row, std::vector<uint32_t>& out) {
  for_each_file_below(scan, row, [&](uint32_t id) { out.push_back(id); });
}

std::vector<TrailEntry> trail_entries(const Scan& scan, const std::vector<uint32_t>& chain) {
  std::vector<TrailEntry> trail;
  for (size_t i = 1; i < chain.size(); ++i) trail.push_back({scan.folders[chain[i]].key, scan.folders[chain[i]].name});
  return trail;
}

namespace {

// Sorts each list of indices by keys[index], stably; lists that are already in order (most
// folders of a listing sorted byte-wise) are left alone.
void sort_lists(std::vector<ScanFolder>& rows, std::vector<uint32_t> ScanFolder::*list,
                const std::vector<std::string_view>& keys) {
  auto less = [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; };
  for (ScanFolder& f : rows) {
    auto& v = f.*list;
    if (v.size() < 2 || std::is_sorted(v.begin(), v.end(), less)) continue;
    std::stable_sort(v.begin(), v.end(), less);
  }
}

}  // namespace

namespace {

// The lower-cased names, one per element. A name that lower-cases to itself (most of them) is
// its own key, and the others lie back to back in arena: a string per name cost more than the
// catalogue's file record itself.
template <typename NameOf>
std::vector<std::string_view> folded_names(size_t count, NameOf name_of, ByteArena& arena) {
  std::vector<std::string_view> keys(count);
  std::string folded;
  for (size_t i = 0; i < count; ++i) {
    const std::string_view name = name_of(i);
    fold_name(name, folded);
    keys[i] = folded == name ? name : arena.store(std::string_view(folded));
  }
  return keys;
}

}  // namespace

void sort_folders_by_name(Scan& scan) {
  ByteArena arena;
  const auto keys = folded_names(
      scan.folders.size(), [&](size_t r) { return std::string_view(scan.folders[r].name); }, arena);
  sort_lists(scan.folders, &ScanFolder::children, keys);
}

void sort_files_by_name(Scan& scan) {
  ByteArena arena;
  const auto keys = folded_names(scan.files.size(), [&](size_t i) { return scan.files[i].name; }, arena);
  sort_lists(scan.folders, &ScanFolder::files, keys);
}

}  // namespace dm
