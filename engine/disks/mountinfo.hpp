// The lines of /proc/self/mountinfo, one mount each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../os/disk_host.hpp"

namespace dm {

struct MountEntry {
  uint32_t id = 0;
  uint32_t parent = 0;
  os::DevNum dev;           // the file system's st_dev
  std::string root;         // the folder of the file system that is mounted ("/" for all of it)
  std::string mount_point;
  std::string fs_type;      // "ext4", "vfat", "fuseblk", ...
  std::string source;       // "/dev/sdb1", "tmpfs", "server:/share", ...
  // An overlay's folders that its writes go to (its "upperdir=" and "workdir=" options), as
  // the kernel names them; empty for any other file system. Its lower layers are only read.
  std::string upper_dir;
  std::string work_dir;
  bool operator==(const MountEntry&) const = default;
};

// The kernel writes space, tab, newline and backslash in paths as \040, \011, \012 and \134.
// Any other backslash is kept as it is.
std::string decode_mount_escapes(std::string_view field);

// In file order (the order of mounting). A line that does not have the expected fields is
// left out.
std::vector<MountEntry> parse_mountinfo(std::string_view text);

}  // namespace dm
