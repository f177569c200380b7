/*
 * identify_path opens the path once with O_PATH and statx's that descriptor for its kind, device,
 * inode and birth time. It then reads the descriptor's /proc/self/fd link for the kernel's name,
 * and closes the descriptor on every path out.
 */
#include "path_identity.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace dm::os {

IoResult<PathIdentity> identify_path(const std::string& path) {
  if (path.empty()) return os_fail(ENOENT);
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return os_fail(errno);
  struct statx st {};
  // AT_EMPTY_PATH asks about the descriptor itself, so the answer describes the file that was
  // opened even if the path changes meanwhile.
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return os_fail(e);
  }
  PathIdentity id;
  id.kind = S_ISDIR(st.stx_mode)   ? PathKind::Folder
            : S_ISREG(st.stx_mode) ? PathKind::Regular
            : S_ISBLK(st.stx_mode) ? PathKind::BlockDevice
                                   : PathKind::Other;
  id.key.dev = makedev(st.stx_dev_major, st.stx_dev_minor);
  id.key.ino = st.stx_ino;
  // born_ns stays 0 when no birth time came back or it lies before the epoch; 2 s and 5 ns give
  // 2000000005.
  if ((st.stx_mask & STATX_BTIME) != 0 && st.stx_btime.tv_sec >= 0)
    id.key.born_ns = static_cast<uint64_t>(st.stx_btime.tv_sec) * 1'000'000'000u + st.stx_btime.tv_nsec;
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
  ::close(fd);
  // A name the kernel marks as gone, or one cut short, names nothing to hand on.
  if (n > 0 && static_cast<size_t>(n) < buf.size() && buf[0] == '/') {
    buf.resize(static_cast<size_t>(n));
    if (!buf.ends_with(" (deleted)")) id.real = std::move(buf);
  }
  return id;
}

}  // namespace dm::os
