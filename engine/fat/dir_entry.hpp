// Directory entries of FAT12/16/32: 8.3 entries with the long-name parts before them, live
// and deleted alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../bytes.hpp"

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

// Whole 32-byte entries only; the first entry whose first byte is 0 ends the directory.
std::vector<FatEntry> parse_fat_dir(Bytes dir);

}  // namespace dm::fat
