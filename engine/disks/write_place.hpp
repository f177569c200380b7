// Where the program's own folders go on a volume for the user who runs it. The window runs as
// the desktop user, who on most machines may not write at the root of the system volume or
// of a volume mounted by root.
#pragma once

#include <string>
#include <vector>

#include "../os/disk_host.hpp"
#include "disk_record.hpp"

namespace dm {

struct WritePlace {
  std::string folder;     // where "Dunmarrow" or the recovered folder is made
  bool writable = false;  // false: the user cannot write on this volume at all
};

// The volume's root when the user may write there. Otherwise, on the volume that holds the
// user's home ($HOME), the home when the user may write that. Otherwise the root, not
// writable. Every answer comes from the kernel for this process's user.
WritePlace write_place(const os::DiskHost& host, const std::vector<VolumeRecord>& volumes, const VolumeRecord& volume);

}  // namespace dm
