// What kind of file system a volume holds, told by a look at a few of its bytes: the boot
// sector of the kinds Dunmarrow reads, and the superblock signatures of well-known ones it does
// not read, so that a Linux or Mac volume is named rather than called "unknown".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "bytes.hpp"

namespace dm {

enum class FsKind : uint8_t {
  Ntfs = 0,
  ExFat = 1,
  Fat32 = 2,
  Fat1216 = 3,
  Unknown = 4,
  Ext2 = 5,
  Ext3 = 6,
  Ext4 = 7,
  Btrfs = 8,
  Xfs = 9,
  HfsPlus = 10,
  Apfs = 11,
};

std::string_view fs_kind_name(FsKind k);

// Whether Dunmarrow has a reader for volumes of this kind.
bool is_readable_kind(FsKind k);

// The kind of file system whose first sector this is (fewer than 90 bytes: unknown). Only the
// kinds with a reader are told here.
FsKind probe_fs_kind(Bytes first_sector);

// A volume of a kind without a reader, and its length as its superblock gives it.
struct ForeignVolume {
  FsKind kind = FsKind::Unknown;
  uint64_t len = 0;
  bool operator==(const ForeignVolume&) const = default;
};

// Bytes of a volume's start that hold every signature told here but btrfs's.
inline constexpr uint64_t kForeignHeadBytes = 2048;
// Where btrfs keeps its superblock, and how many of its bytes are looked at.
inline constexpr uint64_t kBtrfsSuperOffset = 64ull << 10;
inline constexpr uint64_t kBtrfsSuperBytes = 512;

// head: the volume's first bytes (kForeignHeadBytes of them for ext and HFS+); btrfs_super:
// the bytes at kBtrfsSuperOffset, or empty. Nothing when no signature holds with sane fields.
std::optional<ForeignVolume> probe_foreign_fs(Bytes head, Bytes btrfs_super);

}  // namespace dm
