// The catalogue's folder tree: rows found by key, chains from the root, the files below a row,
// and the name orderings the rows' lists are sorted by.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scan.hpp"

namespace dm {

struct TrailEntry {
  std::string key;
  std::string name;
  bool operator==(const TrailEntry&) const = default;
};

// The row of key; a new row (child of parent) when the key is not known yet. An existing row
// is returned unchanged, whatever name and parent are given.
uint32_t add_folder(Scan& scan, std::string_view key, std::string_view name, std::optional<uint32_t> parent);

// From the root (row 0) down to the row itself.
std::vector<uint32_t> folder_chain(const Scan& scan, uint32_t row);

// Every file id below the row: the row's own files, then each child's in list order, depth first.
void collect_folder_files(const Scan& scan, uint32_t row, std::vector<uint32_t>& out);

// Calls fn(id) for every file below the row, in collect_folder_files order, without building
// the list.
template <typename Fn>
void for_each_file_below(const Scan& scan, uint32_t row, Fn&& fn) {
  std::vector<std::pair<uint32_t, size_t>> stack{{row, 0}};
  for (uint32_t id : scan.folders[row].files) fn(id);
  while (!stack.empty()) {
    auto& [r, next] = stack.back();
    const ScanFolder& f = scan.folders[r];
    if (next == f.children.size()) {
      stack.pop_back();
      continue;
    }
    const uint32_t child = f.children[next++];
    for (uint32_t id : scan.folders[child].files) fn(id);
    stack.emplace_back(child, 0);
  }
}

// One entry per row of the chain but the root.
std::vector<TrailEntry> trail_entries(const Scan& scan, const std::vector<uint32_t>& chain);

// Stable sorts by the Unicode lower-cased name, compared byte-wise; each key is computed once.
void sort_folders_by_name(Scan& scan);
void sort_files_by_name(Scan& scan);

}  // namespace dm
