#include "fs_kind.hpp"

namespace dm {

std::string_view fs_kind_name(FsKind k) {
  switch (k) {
    case FsKind::Ntfs: return "NTFS";
    case FsKind::ExFat: return "exFAT";
    case FsKind::Fat32: return "FAT32";
    case FsKind::Fat1216: return "FAT12/16";
    case FsKind::Unknown: return "unknown";
    case FsKind::Ext2: return "ext2";
    case FsKind::Ext3: return "ext3";
    case FsKind::Ext4: return "ext4";
    case FsKind::Btrfs: return "btrfs";
    case FsKind::Xfs: return "XFS";
    case FsKind::HfsPlus: return "HFS+";
    case FsKind::Apfs: return "APFS";
  }
  return "unknown";
}

bool is_readable_kind(FsKind k) {
  return k == FsKind::Ntfs || k == FsKind::ExFat || k == FsKind::Fat32 || k == FsKind::Fat1216;
}

FsKind probe_fs_kind(Bytes s) {
  if (s.size() < 90) return FsKind::Unknown;
  if (bytes_equal(s, 3, "NTFS    ")) return FsKind::Ntfs;
  if (bytes_equal(s, 3, "EXFAT   ")) return FsKind::ExFat;
  if (bytes_equal(s, 82, "FAT32")) return FsKind::Fat32;
  if (bytes_equal(s, 54, "FAT")) return FsKind::Fat1216;
  return FsKind::Unknown;
}

namespace {

bool is_power_of_two(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

// A length of blocks × block size, none when it is zero or does not fit in 64 bits.
std::optional<uint64_t> volume_bytes(uint64_t blocks, uint64_t block_size) {
  auto len = checked_mul(blocks, block_size);
  if (!len || *len == 0) return std::nullopt;
  return len;
}

// ext2, ext3 and ext4 share one superblock at 1024; they are told apart by feature flags as
// blkid tells them: a journal makes ext3, a feature ext3 cannot use makes ext4.
std::optional<ForeignVolume> probe_ext(Bytes head) {
  if (head.size() < 2048) return std::nullopt;
  Bytes sb = head.subspan(1024);
  if (le16(sb, 56) != 0xEF53) return std::nullopt;
  uint32_t log_block = le32(sb, 24);
  uint32_t first_data_block = le32(sb, 20);
  // The copies in later block groups say which group they sit in; only the first is a start.
  if (log_block > 6 || first_data_block > 1 || le32(sb, 0) == 0 || le32(sb, 32) == 0 || le32(sb, 40) == 0 ||
      le32(sb, 76) > 1 || le16(sb, 90) != 0)
    return std::nullopt;
  constexpr uint32_t kCompatJournal = 0x4;
  constexpr uint32_t kIncompatJournalDevice = 0x8;
  constexpr uint32_t kIncompat64Bit = 0x80;
  constexpr uint32_t kExt3Incompat = 0x2 | 0x4 | 0x10;  // file type, recovery, meta groups
  constexpr uint32_t kExt3RoCompat = 0x1 | 0x2 | 0x4;   // sparse superblocks, large files, B-tree folders
  uint32_t compat = le32(sb, 92), incompat = le32(sb, 96), ro_compat = le32(sb, 100);
  if (incompat & kIncompatJournalDevice) return std::nullopt;  // an external journal holds no files
  uint64_t blocks = le32(sb, 4);
  if (incompat & kIncompat64Bit) blocks |= uint64_t{le32(sb, 0x150)} << 32;
  auto len = volume_bytes(blocks, uint64_t{1024} << log_block);
  if (!len) return std::nullopt;
  FsKind kind = FsKind::Ext2;
  if ((incompat & ~kExt3Incompat) != 0 || (ro_compat & ~kExt3RoCompat) != 0)
    kind = FsKind::Ext4;
  else if (compat & kCompatJournal)
    kind = FsKind::Ext3;
  return ForeignVolume{kind, *len};
}

std::optional<ForeignVolume> probe_xfs(Bytes head) {
  if (!bytes_equal(head, 0, "XFSB")) return std::nullopt;
  uint32_t block = be32(head, 4);
  uint16_t sector = be16(head, 102);
  if (!is_power_of_two(block) || block < 512 || block > 65536 || !is_power_of_two(sector) || sector < 512)
    return std::nullopt;
  auto len = volume_bytes(be64(head, 8), block);
  if (!len) return std::nullopt;
  return ForeignVolume{FsKind::Xfs, *len};
}

// HFS+ ("H+", version 4) and its case-sensitive variant HFSX ("HX", version 5).
std::optional<ForeignVolume> probe_hfs_plus(Bytes head) {
  if (head.size() < 1024 + 48) return std::nullopt;
  Bytes vh = head.subspan(1024);
  bool plus = bytes_equal(vh, 0, "H+") && be16(vh, 2) == 4;
  bool x = bytes_equal(vh, 0, "HX") && be16(vh, 2) == 5;
  uint32_t block = be32(vh, 40);
  if ((!plus && !x) || !is_power_of_two(block) || block < 512) return std::nullopt;
  auto len = volume_bytes(be32(vh, 44), block);
  if (!len) return std::nullopt;
  return ForeignVolume{FsKind::HfsPlus, *len};
}

std::optional<ForeignVolume> probe_apfs(Bytes head) {
  if (!bytes_equal(head, 32, "NXSB")) return std::nullopt;
  uint32_t block = le32(head, 36);
  if (!is_power_of_two(block) || block < 4096 || block > 65536) return std::nullopt;
  auto len = volume_bytes(le64(head, 40), block);
  if (!len) return std::nullopt;
  return ForeignVolume{FsKind::Apfs, *len};
}

std::optional<ForeignVolume> probe_btrfs(Bytes sb) {
  if (!bytes_equal(sb, 64, "_BHRfS_M") || le64(sb, 48) != kBtrfsSuperOffset) return std::nullopt;
  uint32_t sector = le32(sb, 0x90);
  if (!is_power_of_two(sector) || sector < 512 || sector > 65536) return std::nullopt;
  uint64_t len = le64(sb, 0x70);
  if (len == 0) return std::nullopt;
  return ForeignVolume{FsKind::Btrfs, len};
}

}  // namespace

std::optional<ForeignVolume> probe_foreign_fs(Bytes head, Bytes btrfs_super) {
  if (auto v = probe_ext(head)) return v;
  if (auto v = probe_xfs(head)) return v;
  if (auto v = probe_hfs_plus(head)) return v;
  if (auto v = probe_apfs(head)) return v;
  return probe_btrfs(btrfs_super);
}

}  // namespace dm
