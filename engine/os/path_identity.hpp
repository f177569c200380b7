// What a path names now, asked of one open of it: which file or folder it is, whatever path
// reaches it, and the kernel's own name for it. The command layer keeps these for what the
// program wrote, and compares them when the page names a path.
#pragma once

#include <cstdint>
#include <string>

#include "../io_error.hpp"

namespace dm::os {

enum class PathKind : uint8_t { Folder, Regular, BlockDevice, Other };

// st_dev and st_ino: the same file by any name, link or bind mount. A file removed frees its
// inode number for the next file made, often at once; the birth time, where the file system
// keeps one (ext4, xfs, btrfs, tmpfs), tells the two apart.
struct FileKey {
  uint64_t dev = 0;
  uint64_t ino = 0;
  uint64_t born_ns = 0;  // statx's stx_btime in nanoseconds; 0 where the file system has none
  bool operator==(const FileKey&) const = default;
};

struct PathIdentity {
  PathKind kind = PathKind::Other;
  FileKey key;
  // Absolute and free of links, from /proc/self/fd; empty when the kernel cannot name it (it
  // was removed meanwhile, or the name is longer than PATH_MAX).
  std::string real;
};

// One open(O_PATH | O_CLOEXEC) of the path, every link followed, then statx and the kernel's
// name of that descriptor. O_PATH reads nothing and opens no device, so a FIFO cannot hang it
// and a device is not touched. An empty path is NotFound.
IoResult<PathIdentity> identify_path(const std::string& path);

}  // namespace dm::os
