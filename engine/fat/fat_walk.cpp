#include "fat_walk.hpp"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "../path_filter.hpp"
#include "../plan/sanitize_file_name.hpp"
#include "../plan/unique_name.hpp"
#include "cluster_chain.hpp"
#include "dir_entry.hpp"
#include "exfat_entry_set.hpp"

namespace dm::fat {

namespace {

constexpr uint64_t kMaxDirBytes = 2ull << 20;
constexpr uint64_t kMaxWalkDepth = 255;
constexpr uint64_t kDeletedDirClusters = 4;

enum class DirSource : uint8_t {
  Chain = 0,       // a chain read up to 2 MiB
  SizedChain = 1,  // a chain of known size, read up to min(size, 2 MiB)
  FixedRoot = 2,   // the FAT12/16 root region
};

struct DirItem {
  DirSource source = DirSource::Chain;
  uint64_t size = 0;
  uint32_t first_cluster = 0;
  ChainMode mode = ChainMode::ByFat;
  Path path;
  bool deleted = false;
  uint64_t depth = 0;
};

struct Walk {
  const FatVolume& volume;
  const CatalogueOptions& options;
  const FatGeometry& g;
  bool exfat;
  std::optional<std::string> filter;
  UniqueNames names;
  std::unordered_set<uint32_t> visited;
  uint64_t next_id = 1;
  // Deleted folders wait until every live one is walked: a deleted folder whose clusters now
  // hold a live folder would otherwise claim that folder first and list its files as deleted.
  std::vector<DirItem> live_dirs, deleted_dirs;
  VolumeListing listing;

  // One buffer serves every folder: a fresh one per folder would be fresh memory (a page fault
  // per 4 KiB) each time, and a card holds thousands of folders.
  std::vector<uint8_t> dir_buf;

  IoResult<Bytes> read_dir(const DirItem& item) {
    if (item.source == DirSource::FixedRoot) return read_into(g.root_offset, g.root_size, 0);
    uint64_t size = item.source == DirSource::Chain ? kMaxDirBytes : std::min(item.size, kMaxDirBytes);
    auto chain = fat_chain_extents(g, volume.fat(), item.first_cluster, size, item.mode);
    uint64_t filled = 0;
    for (const Extent& e : chain.extents) {
      auto part = read_into(e.offset, e.len, filled);
      if (!part) return part;
      filled += e.len;
    }
    return Bytes(dir_buf.data(), static_cast<size_t>(filled));
  }

  // Reads len bytes at offset into dir_buf from position at on.
  IoResult<Bytes> read_into(uint64_t offset, uint64_t len, uint64_t at) {
    if (dir_buf.size() < at + len) dir_buf.resize(static_cast<size_t>(at + len));
    std::span<uint8_t> dst(dir_buf.data() + at, static_cast<size_t>(len));
    if (auto r = volume.window().read_exact_at(offset, dst); !r) return std::unexpected(r.error());
    return Bytes(dir_buf.data(), static_cast<size_t>(at + len));
  }

  void add_entry(const DirItem& item, FatEntry& e) {
    uint64_t id = next_id++;
    bool deleted = e.deleted || item.deleted;
    const bool under_deleted_dir = e.deleted && !item.deleted;
    Path path(item.path, sanitize_file_name(e.name));
    if (under_deleted_dir) path.push_front(options.deleted_dir);
    path = unique_name(names, std::move(path), id);
    ChainMode mode = deleted ? ChainMode::ContiguousFree : e.no_fat_chain ? ChainMode::Contiguous : ChainMode::ByFat;
    if (e.is_dir) {
      if (item.depth <= kMaxWalkDepth && e.first_cluster >= 2 && e.first_cluster - 2 < g.cluster_count) {
        DirItem child;
        child.source = exfat || deleted ? DirSource::SizedChain : DirSource::Chain;
        child.size = exfat ? e.size : kDeletedDirClusters * g.cluster_size;
        child.first_cluster = e.first_cluster;
        child.mode = mode;
        child.path = path;
        child.deleted = deleted;
        child.depth = item.depth + 1;
        (deleted ? deleted_dirs : live_dirs).push_back(std::move(child));
      }
      if (path_filter_matches(filter, path)) listing.folders.push_back(std::move(path));
      return;
    }
    if (!path_filter_matches(filter, path)) return;
    auto chain = fat_chain_extents(g, volume.fat(), e.first_cluster, std::min(e.size, e.valid_size), mode);
    if (!chain.complete) ++listing.incomplete;
    listing.total_bytes = saturating_add(listing.total_bytes, e.size);
    listing.entries.push_back({std::move(path), ExtentsData{std::move(chain.extents), e.size}, id, e.size, e.mtime});
  }

  IoStatus walk_one(const DirItem& item) {
    if (item.source != DirSource::FixedRoot) {
      if (!visited.insert(item.first_cluster).second) return {};
    }
    auto bytes = read_dir(item);
    if (!bytes) return std::unexpected(bytes.error());
    // A deleted FAT folder whose first cluster no longer starts with its "." entry now holds
    // something else.
    if (item.deleted && !exfat && !bytes_equal(*bytes, 0, ".          ")) return {};
    auto entries = exfat ? parse_exfat_dir(*bytes) : parse_fat_dir(*bytes);
    for (FatEntry& e : entries) add_entry(item, e);
    return {};
  }

  IoStatus run() {
    DirItem root;
    if (g.kind == FatKind::Fat12 || g.kind == FatKind::Fat16) {
      root.source = DirSource::FixedRoot;
    } else {
      root.source = DirSource::Chain;
      root.first_cluster = g.root_cluster;
    }
    live_dirs.push_back(std::move(root));
    names.reserve(4096);
    while (!live_dirs.empty() || !deleted_dirs.empty()) {
      auto& stack = live_dirs.empty() ? deleted_dirs : live_dirs;
      DirItem item = std::move(stack.back());
      stack.pop_back();
      if (auto r = walk_one(item); !r) return r;
    }
    sort_entries_by_path(listing.entries);
    sort_folder_paths(listing.folders);
    return {};
  }
};

}  // namespace

IoResult<VolumeListing> build_fat_listing(const FatVolume& volume, const CatalogueOptions& options) {
  const FatGeometry& g = volume.geometry();
  Walk walk{volume, options, g, g.kind == FatKind::ExFat, build_path_filter(options.filter), {}, {}, 1, {}, {}, {}, {}};
  if (auto r = walk.run(); !r) return std::unexpected(r.error());
  return std::move(walk.listing);
}

}  // namespace dm::fat
