// Finding the volumes of a source: a whole-source file system (or its backup boot sector),
// else a GPT, else an MBR with its chain of extended boot records. Partition tables count
// LBAs of 512 bytes whatever the source's sector size.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "bytes.hpp"
#include "io_error.hpp"
#include "source.hpp"

namespace dm {

enum class FsKind : uint8_t { Ntfs = 0, ExFat = 1, Fat32 = 2, Fat1216 = 3, Unknown = 4 };
enum class PartitionScheme : uint8_t { Whole = 0, Mbr = 1, Gpt = 2 };

struct Partition {
  uint64_t start = 0;
  uint64_t len = 0;
  uint32_t number = 0;
  FsKind fs_kind = FsKind::Unknown;
  PartitionScheme scheme = PartitionScheme::Whole;
  bool operator==(const Partition&) const = default;
};

std::string_view fs_kind_name(FsKind k);
std::string_view scheme_name(PartitionScheme s);

// The kind of file system whose first sector this is (fewer than 90 bytes: unknown).
FsKind probe_fs_kind(Bytes first_sector);

// The volumes in discovery order, or the first read error. Damaged tables are not errors.
IoResult<std::vector<Partition>> detect_partitions(const Source& source);

}  // namespace dm
