// The NTFS boot sector: the geometry every other structure is found with.
#pragma once

#include <cstdint>
#include <optional>

#include "../bytes.hpp"

namespace dm {

struct NtfsBoot {
  uint64_t cluster_size = 0;
  uint64_t total_sectors = 0;
  uint64_t mft_lcn = 0;
  uint64_t mftmirr_lcn = 0;
  uint64_t record_size = 0;
  uint32_t bytes_per_sector = 0;
  bool operator==(const NtfsBoot&) const = default;
};

// Clusters larger than this are refused: Windows formats at most 2 MiB, and a larger value is
// either corruption or a product that wrapped around.
inline constexpr uint64_t kMaxClusterSize = 2ull << 20;

// The geometry of a boot sector (or of its backup), or none when it is not a usable one.
std::optional<NtfsBoot> parse_ntfs_boot(Bytes sector);

}  // namespace dm
