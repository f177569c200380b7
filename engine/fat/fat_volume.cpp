#include "fat_volume.hpp"

#include <algorithm>
#include <array>

#include "fat_table.hpp"

namespace dm::fat {

namespace {

// Backup boot sectors: FAT32 keeps one at sector 6, exFAT its backup region at sector 12;
// these are their places for sectors of 512, 1024 and 4096 bytes.
constexpr std::array<uint64_t, 4> kBackupOffsets = {3072, 6144, 24576, 49152};
constexpr uint64_t kMaxFatBytes = 1ull << 30;
// A multiple of 4 (entry boundary of FAT16, FAT32 and exFAT) read at once while decoding.
constexpr uint64_t kFatPiece = 8ull << 20;

// Decodes `entries` entries of the FAT at `offset`, reading only bytes that exist: entries
// that lie past the FAT's length or the window's end are not decoded ("no FAT entry").
std::optional<std::vector<uint32_t>> load_fat(const WindowSource& w, const FatGeometry& g, uint64_t offset,
                                              uint64_t len) {
  std::vector<uint32_t> table;
  uint64_t available = offset < w.length() ? std::min(len, w.length() - offset) : 0;
  uint64_t entries = std::min<uint64_t>(fat_entries_in(g.kind, available), uint64_t{g.cluster_count} + 2);
  table.reserve(entries);
  if (g.kind == FatKind::Fat12) {
    // At most 6 KiB: read whole, its 12-bit entries straddle byte boundaries.
    auto bytes = w.read_to_vec(offset, available);
    if (!bytes) return std::nullopt;
    decode_fat_piece(g.kind, *bytes, entries, table);
    return table;
  }
  uint64_t entry_size = g.kind == FatKind::Fat16 ? 2 : 4;
  std::vector<uint8_t> buf;
  while (table.size() < entries) {
    uint64_t count = std::min((entries - table.size()), kFatPiece / entry_size);
    uint64_t pos = offset + table.size() * entry_size;
    auto bytes = w.read_to_vec(pos, count * entry_size);
    if (!bytes) return std::nullopt;
    decode_fat_piece(g.kind, *bytes, count, table);
  }
  return table;
}

}  // namespace

IoStatus FatVolume::read_entry_data(const EntryData& data, DataSink& sink) const {
  if (const auto* e = std::get_if<ExtentsData>(&data)) return copy_runs(window_, e->extents, e->len, sink);
  return io_fail(IoKind::InvalidInput, "NTFS data on a FAT volume");
}

std::optional<OpenedFatVolume> open_fat_volume(WindowSource window) {
  std::vector<Fallback> fallbacks;
  auto first = window.read_to_vec(0, 512);
  if (!first) return std::nullopt;
  FatGeometry g = parse_fat_boot(*first);
  if (g.kind == FatKind::Invalid) {
    for (uint64_t at : kBackupOffsets) {
      auto backup = window.read_to_vec(at, 512);
      if (!backup) return std::nullopt;
      g = parse_fat_boot(*backup);
      if (g.kind != FatKind::Invalid) break;
    }
    if (g.kind == FatKind::Invalid) return std::nullopt;
    fallbacks.push_back(Fallback::BackupBootSector);
  }
  uint64_t entries = uint64_t{g.cluster_count} + 2;
  uint64_t len = std::min({g.fat_size, fat_bytes_needed(g.kind, entries), kMaxFatBytes});
  auto fat = load_fat(window, g, g.fat_offset, len);
  if (!fat) return std::nullopt;
  if (g.fat_count >= 2) {
    auto second_offset = checked_add(g.fat_offset, g.fat_size);
    auto second = second_offset ? load_fat(window, g, *second_offset, len) : std::vector<uint32_t>{};
    if (!second) return std::nullopt;
    bool repaired = false;
    for (size_t n = 2; n < fat->size() && n < second->size(); ++n) {
      if ((*fat)[n] == 0 && (*second)[n] != 0) {
        (*fat)[n] = (*second)[n];
        repaired = true;
      }
    }
    if (repaired) fallbacks.push_back(Fallback::SecondFat);
  }
  return OpenedFatVolume{FatVolume(std::move(window), std::move(*fat), g), std::move(fallbacks)};
}

}  // namespace dm::fat
