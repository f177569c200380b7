// The boot sector of a FAT12, FAT16, FAT32 or exFAT volume, reduced to the geometry the reader
// needs: where the FATs, the fixed root region and the cluster heap lie, in bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "../bytes.hpp"

namespace dm::fat {

enum class FatKind : uint8_t { Fat12 = 0, Fat16 = 1, Fat32 = 2, ExFat = 3, Invalid = 255 };

// "FAT12", "FAT16", "FAT32" or "exFAT": how a volume is named by the kind its boot sector
// gives, which may differ from its partition's label ("FAT12/16"); empty for Invalid.
std::string_view fat_kind_name(FatKind kind);

// A next-cluster value must lie below this for the chain to go on.
uint32_t end_of_chain_limit(FatKind kind);

struct FatGeometry {
  uint64_t bytes_per_sector = 0;
  uint64_t cluster_size = 0;
  uint64_t fat_offset = 0;
  uint64_t fat_size = 0;  // one FAT
  uint64_t data_offset = 0;  // where cluster 2 starts
  uint64_t root_offset = 0;  // the fixed FAT12/16 root region, else 0
  uint64_t root_size = 0;
  uint32_t fat_count = 0;
  uint32_t cluster_count = 0;
  uint32_t root_cluster = 0;  // FAT32 and exFAT
  FatKind kind = FatKind::Invalid;
  bool operator==(const FatGeometry&) const = default;
};

// kind is Invalid when the sector is refused.
FatGeometry parse_fat_boot(Bytes sector);

}  // namespace dm::fat
