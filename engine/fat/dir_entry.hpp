// Directory entries of FAT12/16/32: 8.3 entries with the long-name parts before them, live
// and deleted alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "../bytes.hpp"
#include "../source.hpp"

namespace dm::fat {

// One file or folder of a FAT or exFAT directory.
struct FatEntry {
  std::string name;
  uint64_t size = 0;        // 0 for folders
  uint64_t valid_size = 0;  // exFAT valid data length; FAT: equal to size
  uint64_t mtime = 0;       // FILETIME, 0 when invalid
  uint32_t first_cluster = 0;
  bool is_dir = false;
  bool deleted = false;
  bool no_fat_chain = false;  // exFAT stream flag
  bool operator==(const FatEntry&) const = default;
};

// How a folder's bytes are read beyond the plain entries.
struct DirScan {
  // Byte ranges of the folder's bytes that the copy never read, sorted and disjoint: they hold
  // zeros that are no entries, so a zero there ends nothing, and an entry they touch is lost.
  std::span<const Extent> unread;
  // Whether to read on past the end entry: a zeroed entry in the middle of a folder hides the
  // rest of it. Only entries that look sound in every field are taken there, since what lies
  // past a real end is whatever the clusters held before.
  bool past_end = false;
  // The end entry was met in an earlier piece of the same folder.
  bool ended_before = false;
  // What a sound entry may point at: clusters 2 .. cluster_count + 1, sizes up to max_size.
  uint64_t cluster_count = 0;
  uint64_t max_size = 0;
};

struct DirEntries {
  std::vector<FatEntry> entries;
  bool ended = false;     // an end entry was met outside the unread ranges
};

// Whole 32-byte entries only; the first entry whose first byte is 0 ends the directory.
std::vector<FatEntry> parse_fat_dir(Bytes dir);

// The same with unread ranges, which are passed over: a long name that one of them cuts falls
// back on its 8.3 name. Past the end entry, when asked, the sound entries that follow.
DirEntries parse_fat_dir(Bytes dir, const DirScan& scan);

// Whether the byte range [off, off + len) of a folder touches one of its unread ranges; from
// is where to start looking, and moves on as the offsets grow.
bool touches_unread(std::span<const Extent> unread, size_t& from, uint64_t off, uint64_t len);

}  // namespace dm::fat
