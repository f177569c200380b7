#include "integrity_check.hpp"

#include <algorithm>
#include <limits>
#include <variant>

#include "engine/ntfs/runs_to_extents.hpp"

namespace dm {
namespace {

// Every byte of [start, start + len) of the image lies in a finished block of the map.
bool all_finished(const imaging::ImagingMap& map, uint64_t start, uint64_t len) {
  uint64_t end = 0;
  if (__builtin_add_overflow(start, len, &end) || end > map.size()) return false;
  bool ok = true;
  map.for_each_block_in(start, end, [&ok](const imaging::MapBlock& b) {
    if (b.status != imaging::BlockStatus::Finished) ok = false;
  });
  return ok;
}

}  // namespace

FileState check_entry(const ScanVolume& volume, size_t index, const ListingEntry& entry,
                      const imaging::ImagingMap* map) {
  if (index < volume.incomplete.size() && volume.incomplete[index] != 0) return FileState::Partial;
  auto data_damaged = [&](const Extent& x) {
    uint64_t start = 0;
    if (__builtin_add_overflow(volume.offset, x.offset, &start)) start = std::numeric_limits<uint64_t>::max();
    return !all_finished(*map, start, x.len);
  };
  // NTFS data without a map is unchecked whatever it holds: a million files need not be
  // unpacked for that.
  if (!map && !packed_extents(entry.packed())) return FileState::Unchecked;
  const EntryData data = entry.data();
  if (const auto* e = std::get_if<ExtentsData>(&data)) {
    // The extents cut at the entry's length, walked in place: nearly every file of a catalogue
    // has extent data, and a list per file would be built only to be walked once. (The
    // carver's extents are image offsets already; its volume starts at 0.)
    uint64_t covered = 0;
    for (const Extent& x : e->extents) {
      const uint64_t take = std::min(e->len - covered, x.len);
      if (take == 0) break;
      covered += take;
    }
    // A FAT chain that ends before the file does: its tail was never on the disk to copy.
    if (covered < e->len) return FileState::Partial;
    if (!map) return FileState::Unchecked;
    uint64_t left = e->len;
    for (const Extent& x : e->extents) {
      const uint64_t take = std::min(left, x.len);
      if (take == 0) break;
      if (data_damaged({x.offset, take})) return FileState::Damaged;
      left -= take;
    }
    return FileState::Intact;
  }
  if (!map) return FileState::Unchecked;
  for (const Extent& x : ntfs_runs_to_extents(volume.cluster_size, data))
    if (data_damaged(x)) return FileState::Damaged;
  return FileState::Intact;
}

}  // namespace dm
