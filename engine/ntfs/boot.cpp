/*
 * Checks an NTFS boot sector's name, sector size and cluster size, and derives the MFT record
 * size; any bad field gives none.
 */
#include "boot.hpp"

namespace dm {
namespace {

bool is_power_of_two(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Values above 128 in the one-byte size fields are negative exponents: 2^(256 - v).
uint64_t power_from_byte(uint8_t v) { return uint64_t{1} << ((256u - v) % 64u); }

}  // namespace

std::optional<NtfsBoot> parse_ntfs_boot(Bytes s) {
  if (s.size() < 512 || !bytes_equal(s, 3, "NTFS    ")) return std::nullopt;
  uint32_t bps = le16(s, 11);
  if (!is_power_of_two(bps) || bps < 512 || bps > 4096) return std::nullopt;
  uint8_t spc_byte = s[13];
  // Bytes up to 128 count sectors directly. For example, 0xF4 gives 2^(256 - 244) = 4096 sectors,
  // which is 2 MiB at 512-byte sectors.
  uint64_t spc = spc_byte <= 128 ? spc_byte : power_from_byte(spc_byte);
  if (!is_power_of_two(spc)) return std::nullopt;
  auto cluster = checked_mul(bps, spc);
  if (!cluster || *cluster == 0 || *cluster > kMaxClusterSize) return std::nullopt;

  NtfsBoot b;
  b.cluster_size = *cluster;
  b.bytes_per_sector = bps;
  auto c = static_cast<int8_t>(s[64]);
  // A negative byte is an exponent: 0xF6 (-10) gives 2^10 = 1024-byte records. A positive byte
  // counts clusters.
  if (c < 0) {
    b.record_size = power_from_byte(static_cast<uint8_t>(c));
  } else {
    auto r = checked_mul(static_cast<uint64_t>(c), *cluster);
    if (!r) return std::nullopt;
    b.record_size = *r;
  }
  // Both cases are bounded here, so a byte of 0 clusters gives 0 and is refused.
  if (b.record_size < 256 || b.record_size > 65536) return std::nullopt;
  b.total_sectors = le64(s, 40);
  b.mft_lcn = le64(s, 48);
  b.mftmirr_lcn = le64(s, 56);
  return b;
}

}  // namespace dm
