// Finding the volumes of a source: a whole-source file system (or its backup boot sector),
// else a GPT (its backup at the disk's end when the copy never read the primary), else an MBR
// with its chain of extended boot records, else a search of the disk for the volumes' own boot
// sectors. Partition tables count LBAs of 512 bytes whatever the source's sector size.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "bytes.hpp"
#include "fs_kind.hpp"
#include "io_error.hpp"
#include "source.hpp"

namespace dm {

// Search: no table could be read, and the volume was found by its own boot sector, a backup
// of it, or its superblock.
enum class PartitionScheme : uint8_t { Whole = 0, Mbr = 1, Gpt = 2, Search = 3 };

struct Partition {
  uint64_t start = 0;
  uint64_t len = 0;
  uint32_t number = 0;
  FsKind fs_kind = FsKind::Unknown;
  PartitionScheme scheme = PartitionScheme::Whole;
  bool operator==(const Partition&) const = default;
};

std::string_view scheme_name(PartitionScheme s);

// The kind of the volume at [start, start + len) of the source: its first sector's, else a
// signature of a kind without a reader, else a backup boot sector's (FAT32 six sectors in,
// exFAT's backup region twelve sectors in, NTFS in the volume's last sector). A first sector
// the copy never read is not looked at.
IoResult<FsKind> probe_volume_kind(const Source& source, uint64_t start, uint64_t len);

// How far detection reads. A disk being copied is read as little as may be: each volume's
// first sector, as always. A copy is read further: a volume's superblock signature and backup
// boot sectors where its first sector tells nothing, and the whole disk searched for volumes
// where no table can be read. A failing disk may not survive those reads before its copy, and
// a disk's identity must not change with what they find.
enum class DetectDepth : uint8_t { Disk, Copy };

// The volumes in discovery order, or the first read error. Damaged tables are not errors.
IoResult<std::vector<Partition>> detect_partitions(const Source& source, DetectDepth depth = DetectDepth::Disk);

}  // namespace dm
