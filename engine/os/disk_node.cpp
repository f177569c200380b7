/*
 * Opens a disk node read-only and checks, on the open descriptor itself, that it is a block device
 * with the expected number, so the file checked is the one that stays open. Any failure after the
 * open closes the descriptor through `File`.
 */
#include "disk_node.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace dm::os {

IoResult<File> open_disk_node(const std::string& path, DevNum expected, bool direct) {
  int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
  if (direct) flags |= O_DIRECT;
  int fd;
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // O_NOFOLLOW on a link reports ELOOP: the name is not the node itself.
    if (errno == ELOOP) return io_fail(IoKind::InvalidInput, path + " is a link, not a disk node");
    return os_fail(errno);
  }
  File file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_fail(errno);
  if (!S_ISBLK(st.st_mode)) return io_fail(IoKind::InvalidInput, path + " is not a block device");
  // A node whose number differs, e.g. 8:16 where sysfs named 8:0, is refused.
  if (dev_num(st.st_rdev) != expected) return io_fail(IoKind::InvalidInput, path + " is not the disk sysfs names");
  return file;
}

bool is_read_only_descriptor(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  // O_ACCMODE keeps only the access mode; a failing fcntl, as on a closed descriptor, counts as
  // not read-only.
  return flags >= 0 && (flags & O_ACCMODE) == O_RDONLY;
}

}  // namespace dm::os
