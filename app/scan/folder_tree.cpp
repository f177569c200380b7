#include "folder_tree.hpp"

#include <algorithm>

#include "engine/packed_data.hpp"
#include "engine/work_pool.hpp"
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

// Below this many files the sorts take less than starting threads would.
constexpr size_t kThreadsFrom = 50'000;

// Runs body(slice, begin, end) over consecutive slices of [0, count) that end at cuts (rising,
// the last one count), on worker threads and this one.
template <typename Body>
void run_slices(const std::vector<size_t>& cuts, Body& body) {
  struct Slice final : WorkPool::Job {
    Body* body = nullptr;
    size_t slice = 0, begin = 0, end = 0;
    void run() override { (*body)(slice, begin, end); }
  };
  std::vector<Slice> slices(cuts.size());
  WorkPool pool(static_cast<unsigned>(cuts.size() - 1), WorkPool::Order::Oldest);
  size_t begin = 0;
  for (size_t k = 0; k < cuts.size(); ++k) {
    slices[k].body = &body;
    slices[k].slice = k;
    slices[k].begin = begin;
    slices[k].end = begin = cuts[k];
    pool.submit(slices[k]);
  }
  for (Slice& slice : slices) pool.finish(slice);
}

// How many slices a job over files takes: one per thread that may help, one when it is small.
size_t slice_count(size_t files) { return files < kThreadsFrom ? 1 : size_t{listing_workers()} + 1; }

// Sorts each list of indices by keys[index], stably; lists that are already in order (most
// folders of a listing sorted byte-wise) are left alone. The folders are shared out so that
// each thread sorts about as many indices.
void sort_lists(std::vector<ScanFolder>& rows, std::vector<uint32_t> ScanFolder::*list,
                const std::vector<std::string_view>& keys) {
  auto less = [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; };
  auto sort_rows = [&](size_t, size_t begin, size_t end) {
    for (size_t r = begin; r < end; ++r) {
      auto& v = rows[r].*list;
      if (v.size() < 2 || std::is_sorted(v.begin(), v.end(), less)) continue;
      std::stable_sort(v.begin(), v.end(), less);
    }
  };
  size_t total = 0;
  for (const ScanFolder& f : rows) total += (f.*list).size();
  const size_t parts = slice_count(total);
  if (parts == 1) return sort_rows(0, 0, rows.size());
  std::vector<size_t> cuts;
  size_t seen = 0;
  for (size_t r = 0; r < rows.size() && cuts.size() + 1 < parts; ++r) {
    seen += (rows[r].*list).size();
    if (seen * parts >= total * (cuts.size() + 1)) cuts.push_back(r + 1);
  }
  cuts.push_back(rows.size());
  run_slices(cuts, sort_rows);
}

// The lower-cased names, one per element. A name that lower-cases to itself (most of them) is
// its own key, and the others lie back to back in arenas: a string per name cost more than the
// catalogue's file record itself. Each thread folds a share of the names into its own arena.
template <typename NameOf>
std::vector<std::string_view> folded_names(size_t count, NameOf name_of, std::vector<ByteArena>& arenas) {
  std::vector<std::string_view> keys(count);
  const size_t parts = slice_count(count);
  arenas.resize(parts);
  auto fold = [&](size_t slice, size_t begin, size_t end) {
    ByteArena& arena = arenas[slice];
    std::string folded;
    for (size_t i = begin; i < end; ++i) {
      const std::string_view name = name_of(i);
      fold_name(name, folded);
      keys[i] = folded == name ? name : arena.store(std::string_view(folded));
    }
  };
  if (parts == 1) {
    fold(0, 0, count);
    return keys;
  }
  std::vector<size_t> cuts;
  for (size_t k = 1; k <= parts; ++k) cuts.push_back(count * k / parts);
  run_slices(cuts, fold);
  return keys;
}

}  // namespace

void sort_folders_by_name(Scan& scan) {
  std::vector<ByteArena> arenas;
  const auto keys = folded_names(
      scan.folders.size(), [&](size_t r) { return std::string_view(scan.folders[r].name); }, arenas);
  sort_lists(scan.folders, &ScanFolder::children, keys);
}

void sort_files_by_name(Scan& scan) {
  std::vector<ByteArena> arenas;
  const auto keys = folded_names(scan.files.size(), [&](size_t i) { return scan.files[i].name; }, arenas);
  sort_lists(scan.folders, &ScanFolder::files, keys);
}

}  // namespace dm
