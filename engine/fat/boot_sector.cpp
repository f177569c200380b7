/*
 * Reduces a boot sector to the byte offsets and sizes of the FATs, the fixed root region and the
 * cluster heap. parse_fat_boot sends a sector with the exFAT signature to parse_exfat and any
 * other to parse_fat. Both return a default geometry, whose kind is Invalid, for any field out of
 * range, so callers need to check only kind.
 */
#include "boot_sector.hpp"

namespace dm::fat {

std::string_view fat_kind_name(FatKind kind) {
  switch (kind) {
    case FatKind::Fat12: return "FAT12";
    case FatKind::Fat16: return "FAT16";
    case FatKind::Fat32: return "FAT32";
    case FatKind::ExFat: return "exFAT";
    case FatKind::Invalid: break;
  }
  return "";
}

// Invalid gives 0, so no next-cluster value lets a chain go on under it.
uint32_t end_of_chain_limit(FatKind kind) {
  switch (kind) {
    case FatKind::Fat12: return 0xFF7;
    case FatKind::Fat16: return 0xFFF7;
    case FatKind::Fat32: return 0x0FFFFFF7;
    case FatKind::ExFat: return 0xFFFFFFF7;
    case FatKind::Invalid: break;
  }
  return 0;
}

namespace {

bool is_power_of_two(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

FatGeometry parse_exfat(Bytes s) {
  FatGeometry g;
  uint32_t b = u8_at(s, 108);
  uint32_t c = u8_at(s, 109);
  uint32_t fats = u8_at(s, 110);
  uint32_t clusters = le32(s, 92);
  // Sector and cluster sizes are stored as powers of two: b = 9 and c = 3 give 512-byte sectors
  // and 4096-byte clusters. Keeping b + c below 26 keeps a cluster at most 32 MiB.
  if (b < 9 || b > 12 || b + c >= 26 || fats < 1 || fats > 2 || clusters < 1 || clusters > 0xFFFFFFF5u) return g;
  // Sector counts are 32-bit and shifts at most 12: the byte values fit in 64 bits.
  g.bytes_per_sector = uint64_t{1} << b;
  g.cluster_size = uint64_t{1} << (b + c);
  g.fat_offset = uint64_t{le32(s, 80)} << b;
  g.fat_size = uint64_t{le32(s, 84)} << b;
  g.data_offset = uint64_t{le32(s, 88)} << b;
  g.fat_count = fats;
  g.cluster_count = clusters;
  g.root_cluster = le32(s, 96);
  g.kind = FatKind::ExFat;
  return g;
}

FatGeometry parse_fat(Bytes s) {
  FatGeometry g;
  uint64_t bps = le16(s, 11);
  uint64_t spc = u8_at(s, 13);
  uint64_t reserved = le16(s, 14);
  uint64_t fats = u8_at(s, 16);
  uint64_t root_entries = le16(s, 17);
  uint64_t total = le16(s, 19) ? le16(s, 19) : le32(s, 32);
  uint16_t fat16_size = le16(s, 22);
  uint64_t fat_sectors = fat16_size ? fat16_size : le32(s, 36);
  if (!is_power_of_two(bps) || bps < 512 || bps > 4096 || !is_power_of_two(spc) || reserved == 0 || fats < 1 ||
      fats > 4 || fat_sectors == 0)
    return g;
  // Every value is at most 32 bits wide and multiplied by at most 4 or 4096: no overflow.
  uint64_t root_sectors = (root_entries * 32 + bps - 1) / bps;
  uint64_t fat_end = reserved + fats * fat_sectors;
  uint64_t first_data = fat_end + root_sectors;
  if (first_data >= total) return g;
  // A partial cluster at the end of the volume is not counted.
  uint64_t clusters = (total - first_data) / spc;
  // mkfs.fat makes FAT32 volumes below 65,525 clusters; the FAT32 layout (no 16-bit FAT size,
  // no fixed root region) says what the volume is, whatever its cluster count.
  bool fat32_layout = fat16_size == 0 && root_entries == 0;
  if (fat32_layout || clusters >= 65525) {
    if (root_entries != 0 || clusters > 0x0FFFFFF5) return g;
    g.kind = FatKind::Fat32;
    g.root_cluster = le32(s, 44);
  } else {
    // Without the FAT32 layout the cluster count decides: 4084 clusters is FAT12, and 4085 is
    // FAT16.
    g.kind = clusters < 4085 ? FatKind::Fat12 : FatKind::Fat16;
  }
  g.bytes_per_sector = bps;
  g.cluster_size = spc * bps;
  g.fat_offset = reserved * bps;
  g.fat_size = fat_sectors * bps;
  g.data_offset = first_data * bps;
  if (g.kind != FatKind::Fat32) {
    g.root_offset = fat_end * bps;
    g.root_size = root_sectors * bps;
  }
  g.fat_count = static_cast<uint32_t>(fats);
  g.cluster_count = static_cast<uint32_t>(clusters);
  return g;
}

}  // namespace

FatGeometry parse_fat_boot(Bytes sector) {
  if (sector.size() < 512) return {};
  if (bytes_equal(sector, 3, "EXFAT   ")) return parse_exfat(sector);
  return parse_fat(sector);
}

}  // namespace dm::fat
