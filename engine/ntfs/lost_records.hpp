// File records of the $MFT that a copy did not read. The copy holds zeros there, which look
// like unused records; a folder's index still names the files whose records they were.
#pragma once

#include <cstdint>
#include <vector>

#include "../source.hpp"
#include "boot.hpp"
#include "mft_layout.hpp"
#include "mft_map.hpp"

namespace dm {

// A file whose record was not read, named from its folder's index: its data is unknown.
struct LostRecord {
  uint64_t record = 0;
  uint64_t size = 0;  // as the index entry gives it
  bool operator==(const LostRecord&) const = default;
};

// The records whose bytes touch an area the copy did not read, ascending.
std::vector<uint64_t> unread_records(const Source& window, const PlainMftLayout& layout, uint64_t record_size,
                                     uint64_t record_count);

struct LostRecords {
  std::vector<LostRecord> files;  // ascending records
  // Records named here that the $MFT pass did not count as damaged (a zeroed record looks unused).
  uint64_t newly_damaged = 0;
};

// Reads the indexes of the map's folders in use until every one of the unread records that
// gave no file has been named, and gives each record named an entry in the map as its index
// entry describes it (name, folder, times, and no data). Folders that are not read whole, and
// records no index names, are left as they are.
LostRecords name_lost_records(const Source& window, const NtfsBoot& boot, const PlainMftLayout& layout,
                              std::vector<uint64_t> unread, MftMap& map);

}  // namespace dm
