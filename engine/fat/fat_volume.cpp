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
// Bytes of a FAT decoded at a time: a multiple of 4 (an entry boundary for FAT16, FAT32 and
// exFAT), small enough that the buffers stay in cache and cost no fresh memory per volume.
constexpr uint64_t kFatPiece = 256ull << 10;

// Entries of the FAT at `offset` whose bytes exist: entries past the FAT's length or the
// window's end are not decoded ("no FAT entry"). `use` gets (first entry number, raw bytes,
// entry count) and decodes them itself, so the first FAT goes straight into the table; FAT16,
// FAT32 and exFAT come kFatPiece bytes at a time.
template <typename Use>
bool scan_fat(const WindowSource& w, const FatGeometry& g, uint64_t offset, uint64_t len, Use use) {
  uint64_t available = offset < w.length() ? std::min(len, w.length() - offset) : 0;
  uint64_t entries = std::min<uint64_t>(fat_entries_in(g.kind, available), uint64_t{g.cluster_count} + 2);
  if (g.kind == FatKind::Fat12) {
    // At most 6 KiB: read whole, its 12-bit entries straddle byte boundaries.
    auto bytes = w.read_to_vec(offset, available);
    if (!bytes) return false;
    use(uint64_t{0}, Bytes(*bytes), entries);
    return true;
  }
  uint64_t entry_size = g.kind == FatKind::Fat16 ? 2 : 4;
  std::vector<uint8_t> buf(static_cast<size_t>(std::min(entries * entry_size, kFatPiece)));
  for (uint64_t done = 0; done < entries;) {
    uint64_t count = std::min(entries - done, kFatPiece / entry_size);
    std::span<uint8_t> bytes(buf.data(), static_cast<size_t>(count * entry_size));
    if (!w.read_exact_at(offset + done * entry_size, bytes)) return false;
    use(done, Bytes(bytes), count);
    done += count;
  }
  return true;
}

}  // namespace

IoStatus FatVolume::read_entry_data(const EntryData& data, DataSink& sink) const {
  return read_extents_entry(window_, data, sink, "NTFS data on a FAT volume");
}

std::optional<OpenedFatVolume> open_fat_volume(WindowSource window) {
  std::vector<Fallback> fallbacks;
  auto first = window.read_to_vec(0, 512);
  if (!first) return std::nullopt;
  // A boot sector the copy never read holds zeros, not the volume's geometry; nor does a
  // backup there.
  FatGeometry g = window.touches_unread(0, 512) ? FatGeometry{} : parse_fat_boot(*first);
  if (g.kind == FatKind::Invalid) {
    for (uint64_t at : kBackupOffsets) {
      if (window.touches_unread(at, 512)) continue;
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
  std::vector<uint32_t> fat;
  fat.reserve(static_cast<size_t>(std::min<uint64_t>(entries, fat_entries_in(g.kind, len))));
  auto append = [&](uint64_t, Bytes raw, uint64_t count) { decode_fat_piece(g.kind, raw, count, fat); };
  if (!scan_fat(window, g, g.fat_offset, len, append)) return std::nullopt;
  if (g.fat_count >= 2) {
    bool repaired = false;
    std::vector<uint32_t> backup;
    auto repair = [&](uint64_t start, Bytes raw, uint64_t count) {
      backup.clear();
      decode_fat_piece(g.kind, raw, count, backup);
      for (uint64_t i = 0; i < backup.size() && start + i < fat.size(); ++i) {
        uint64_t n = start + i;
        if (n >= 2 && fat[n] == 0 && backup[i] != 0) {
          fat[n] = backup[i];
          repaired = true;
        }
      }
    };
    auto second = checked_add(g.fat_offset, g.fat_size);
    if (second && !scan_fat(window, g, *second, len, repair)) return std::nullopt;
    if (repaired) fallbacks.push_back(Fallback::SecondFat);
  }
  return OpenedFatVolume{FatVolume(std::move(window), std::move(fat), g), std::move(fallbacks)};
}

}  // namespace dm::fat
