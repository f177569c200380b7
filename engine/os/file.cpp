#include "file.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "../bytes.hpp"

namespace dm::os {

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

IoError not_a_source() { return IoError::make(IoKind::InvalidInput, "not a disk device or an image file"); }

}  // namespace

IoResult<FileType> check_source_descriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_fail(errno);
  if (S_ISREG(st.st_mode)) return FileType::Regular;
  if (S_ISBLK(st.st_mode)) return FileType::BlockDevice;
  return std::unexpected(not_a_source());
}

IoResult<File> File::open_read_only(const std::string& path, bool direct) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return os_fail(errno);
  if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) return std::unexpected(not_a_source());
  // O_NONBLOCK: should the path be swapped for a FIFO after the stat, the open still returns,
  // and the check below refuses it. Reads of files and block devices ignore the flag.
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  if (direct) flags |= O_DIRECT;
  for (;;) {
    int fd = ::open(path.c_str(), flags);
    if (fd >= 0) {
      File f(fd);
      if (auto t = check_source_descriptor(fd); !t) return std::unexpected(t.error());
      return f;
    }
    if (errno != EINTR) return os_fail(errno);
  }
}

IoResult<uint64_t> File::pread_some(uint64_t offset, std::span<uint8_t> buf) const {
  if (buf.empty()) return 0;
  if (offset > static_cast<uint64_t>(INT64_MAX)) return 0;
  // Linux caps one read at 0x7ffff000 bytes anyway; asking for less keeps ssize_t exact.
  size_t want = std::min<size_t>(buf.size(), 0x7ffff000);
  for (;;) {
    ssize_t n = ::pread(fd_, buf.data(), want, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<uint64_t>(n);
    if (errno != EINTR) return os_fail(errno);
  }
}

IoResult<uint64_t> File::pread_full(uint64_t offset, std::span<uint8_t> buf) const {
  uint64_t done = 0;
  while (done < buf.size()) {
    auto n = pread_some(offset + done, buf.subspan(done));
    if (!n) {
      if (done > 0) return done;
      return std::unexpected(n.error());
    }
    if (*n == 0) break;
    done += *n;
  }
  return done;
}

IoResult<FileInfo> File::info() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return os_fail(errno);
  FileInfo fi;
  if (S_ISREG(st.st_mode)) {
    fi.type = FileType::Regular;
    fi.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  } else if (S_ISBLK(st.st_mode)) {
    fi.type = FileType::BlockDevice;
  }
  fi.dev = st.st_dev;
  fi.rdev = st.st_rdev;
  fi.ino = st.st_ino;
  return fi;
}

IoResult<uint64_t> File::block_device_size() const {
  uint64_t size = 0;
  if (::ioctl(fd_, BLKGETSIZE64, &size) != 0) return os_fail(errno);
  return size;
}

uint64_t File::block_sector_size() const {
  int ss = 0;
  if (::ioctl(fd_, BLKSSZGET, &ss) != 0 || ss <= 0) return 512;
  auto u = static_cast<uint64_t>(ss);
  return (u & (u - 1)) == 0 ? u : 512;
}

IoResult<std::string> read_to_end(const File& file, uint64_t max, Overlong overlong, uint64_t size_hint) {
  // Refusing needs one byte past the limit to know that the file goes on.
  const uint64_t limit = overlong == Overlong::Refuse ? saturating_add(max, 1) : max;
  std::string out;
  // One byte more than expected lets the final 0-byte read find the end without growing.
  if (size_hint > 0) out.reserve(static_cast<size_t>(std::min(saturating_add(size_hint, 1), limit)));
  char buf[64 * 1024];
  while (out.size() < limit) {
    ssize_t n = ::read(file.fd(), buf, static_cast<size_t>(std::min<uint64_t>(sizeof buf, limit - out.size())));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_fail(errno);
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  if (out.size() > max) return io_fail(IoKind::InvalidData, "the file is too large");
  return out;
}

}  // namespace dm::os
