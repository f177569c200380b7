/*
 * Opens the path read-only without blocking, retrying on EINTR, and closes it at once; a failed
 * open returns its errno.
 */
#include "device_open.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dm::os {

IoStatus open_and_close(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return os_fail(errno);
  ::close(fd);
  return {};
}

}  // namespace dm::os
