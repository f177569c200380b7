// An opened FAT12/16/32 or exFAT volume: its geometry and decoded FAT, and the reader of its
// listed entries' bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "../entry_reader.hpp"
#include "../listing.hpp"
#include "../source.hpp"
#include "boot_sector.hpp"

namespace dm::fat {

class FatVolume final : public EntryReader {
 public:
  FatVolume(WindowSource window, std::vector<uint32_t> fat, FatGeometry geometry)
      : window_(std::move(window)), fat_(std::move(fat)), geometry_(geometry) {}

  IoStatus read_entry_data(const EntryData& data, DataSink& sink) const override;

  const WindowSource& window() const { return window_; }
  // One entry per cluster whose bytes exist in the first FAT (repaired from the second), at
  // most cluster_count + 2; a cluster past the end has no FAT entry.
  const std::vector<uint32_t>& fat() const { return fat_; }
  const FatGeometry& geometry() const { return geometry_; }

 private:
  WindowSource window_;
  std::vector<uint32_t> fat_;
  FatGeometry geometry_;
};

struct OpenedFatVolume {
  FatVolume volume;
  std::vector<Fallback> fallbacks;
};

// Nothing when the volume cannot be opened: no valid boot sector among the first and its
// backups, or a read error while reading them or the FATs.
std::optional<OpenedFatVolume> open_fat_volume(WindowSource window);

}  // namespace dm::fat
