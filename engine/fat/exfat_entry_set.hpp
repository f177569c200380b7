// exFAT directory entry sets: a file entry, its stream extension and its name entries.
#pragma once

#include <vector>

#include "../bytes.hpp"
#include "dir_entry.hpp"

namespace dm::fat {

// Live and deleted sets, in directory order; an entry of type 0 ends the directory. Entries
// that start no well-formed set are passed over one at a time.
std::vector<FatEntry> parse_exfat_dir(Bytes dir);

}  // namespace dm::fat
