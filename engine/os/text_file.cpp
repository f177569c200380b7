#include "text_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dm::os {

IoStatus write_text_file(const std::string& path, std::span<const uint8_t> bytes) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return os_fail(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return os_fail(err);
    }
    done += static_cast<size_t>(n);
  }
  // A network share or a full disk may report a lost write only here.
  if (::close(fd) != 0 && errno != EINTR) return os_fail(errno);
  return {};
}

}  // namespace dm::os
