#include "output_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <random>

namespace dm::os {

namespace {

int open_retrying(const std::string& path, int flags, mode_t mode) {
  for (;;) {
    int fd = ::open(path.c_str(), flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

IoStatus fsync_fd(int fd) {
  for (;;) {
    if (::fsync(fd) == 0) return {};
    if (errno != EINTR) return os_fail(errno);
  }
}

std::string parent_folder(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

OutputFile& OutputFile::operator=(OutputFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

IoResult<OutputFile> OutputFile::open_read_write(const std::string& path) {
  // Checked before the open as well as after it: a device is not even opened for writing.
  struct stat before {};
  if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode))
    return io_fail(IoKind::InvalidInput, "the image must be a regular file");
  int fd = open_retrying(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return os_fail(errno);
  OutputFile f(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_fail(errno);
  if (!S_ISREG(st.st_mode)) return io_fail(IoKind::InvalidInput, "the image must be a regular file");
  return f;
}

IoResult<OutputFile> OutputFile::create_new(const std::string& path) {
  int fd = open_retrying(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return os_fail(errno);
  return OutputFile(fd);
}

IoStatus OutputFile::write_all(std::span<const uint8_t> bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    size_t want = std::min<size_t>(bytes.size() - done, 0x7ffff000);
    ssize_t n = ::write(fd_, bytes.data() + done, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_fail(errno);
    // A regular file answers 0 only when nothing more fits.
    if (n == 0) return os_fail(ENOSPC);
    done += static_cast<size_t>(n);
  }
  return {};
}

IoStatus OutputFile::set_modified(int64_t seconds, uint32_t nanoseconds) const {
  struct timespec times[2] = {};
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = static_cast<long>(nanoseconds);
  if (::futimens(fd_, times) != 0) return os_fail(errno);
  return {};
}

IoStatus OutputFile::close() {
  if (fd_ < 0) return {};
  int fd = fd_;
  fd_ = -1;
  // Linux frees the descriptor even when close fails, so it is never retried.
  if (::close(fd) != 0 && errno != EINTR) return os_fail(errno);
  return {};
}

IoResult<uint64_t> OutputFile::pwrite_some(uint64_t offset, std::span<const uint8_t> bytes) const {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return os_fail(EFBIG);
  size_t want = std::min<size_t>(bytes.size(), 0x7ffff000);
  ssize_t n = ::pwrite(fd_, bytes.data(), want, static_cast<off_t>(offset));
  if (n < 0) return os_fail(errno);
  return static_cast<uint64_t>(n);
}

IoStatus OutputFile::sync() const { return fsync_fd(fd_); }

void OutputFile::start_writeback(uint64_t offset, uint64_t len) const {
  if (offset > static_cast<uint64_t>(INT64_MAX) || len > static_cast<uint64_t>(INT64_MAX) - offset) return;
  (void)::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(len), SYNC_FILE_RANGE_WRITE);
}

IoResult<uint64_t> OutputFile::length() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return os_fail(errno);
  return st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

IoStatus OutputFile::set_length(uint64_t len) const {
  if (len > static_cast<uint64_t>(INT64_MAX)) return os_fail(EFBIG);
  for (;;) {
    if (::ftruncate(fd_, static_cast<off_t>(len)) == 0) return {};
    if (errno != EINTR) return os_fail(errno);
  }
}

IoResult<LockState> OutputFile::try_lock() const {
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return LockState::Held;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return LockState::Busy;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return LockState::Unsupported;
    return os_fail(errno);
  }
}

IoResult<OpenedPlace> OutputFile::place() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return os_fail(errno);
  OpenedPlace p;
  p.where.fs = dev_num(st.st_dev);
  p.ino = st.st_ino;
  std::string link = "/proc/self/fd/" + std::to_string(fd_);
  std::string buf(4096, '\0');
  ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
  // A name the kernel marks as gone, or one cut short, is no real place to judge by.
  if (n > 0 && static_cast<size_t>(n) < buf.size() && buf[0] == '/') {
    buf.resize(static_cast<size_t>(n));
    if (!buf.ends_with(" (deleted)")) p.where.existing = std::move(buf);
  }
  return p;
}

FolderHandle& FolderHandle::operator=(FolderHandle&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

IoResult<FolderHandle> FolderHandle::open(const std::string& path) {
  int fd = open_retrying(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return os_fail(errno);
  return FolderHandle(fd);
}

IoStatus FolderHandle::sync_filesystem() const {
  for (;;) {
    if (::syncfs(fd_) == 0) return {};
    if (errno != EINTR) return os_fail(errno);
  }
}

IoResult<uint64_t> FolderHandle::device() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return os_fail(errno);
  return static_cast<uint64_t>(st.st_dev);
}

IoResult<bool> make_folders(const std::string& path) {
  if (path.empty()) return io_fail(IoKind::InvalidInput, "cannot make a folder with an empty path");
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    return os_fail(EEXIST);
  }
  if (errno != ENOENT) return os_fail(errno);
  const std::string parent = parent_folder(path);
  if (parent != path && parent != "." && parent != "/") {
    if (auto made = make_folders(parent); !made) return std::unexpected(made.error());
  }
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  int err = errno;
  // Another process (or a path that ends in "/" or "/.") may have made it meanwhile.
  if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  return os_fail(err);
}

IoStatus rename_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return os_fail(errno);
  return {};
}

IoStatus remove_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return os_fail(errno);
  return {};
}

std::optional<uint64_t> regular_file_size(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

IoResult<std::string> absolute_path(const std::string& path) {
  if (path.empty()) return io_fail(IoKind::InvalidInput, "cannot make an empty path absolute");
  if (path.front() == '/') return path;
  std::string cwd(4096, '\0');
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return os_fail(errno);
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  return cwd + path;
}

uint64_t random_u64() {
  uint64_t v = 0;
  size_t got = 0;
  auto* p = reinterpret_cast<unsigned char*>(&v);
  while (got < sizeof v) {
    ssize_t n = ::getrandom(p + got, sizeof v - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR) break;
  }
  if (got == sizeof v) return v;
  // No kernel source (seccomp, old kernels): the clock and a library random device still make a
  // clash with another process unlikely; the names are opened exclusively in any case.
  std::random_device rd;
  return (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ static_cast<uint64_t>(::time(nullptr)) ^
         static_cast<uint64_t>(::getpid());
}

IoStatus replace_file(const std::string& path, const std::string& tmp_path, std::span<const uint8_t> bytes) {
  int fd = open_retrying(tmp_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return os_fail(errno);
  // A half-written file left beside the mapfile would only fill a disk that is already full
  // and puzzle whoever looks into the folder; the file at `path` is still the valid one.
  auto abandon = [&](IoStatus why) {
    ::unlink(tmp_path.c_str());
    return why;
  };
  uint64_t done = 0;
  while (done < bytes.size()) {
    size_t want = std::min<size_t>(bytes.size() - done, 0x7ffff000);
    ssize_t n = ::pwrite(fd, bytes.data() + done, want, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : 0;
      ::close(fd);
      if (err != 0) return abandon(os_fail(err));
      return abandon(io_fail(IoKind::Other, "the mapfile could not be written (0 bytes written)"));
    }
    done += static_cast<uint64_t>(n);
  }
  auto synced = fsync_fd(fd);
  // close can report a delayed write error on some file systems (NFS); count it too.
  int closed = ::close(fd);
  if (!synced) return abandon(synced);
  if (closed != 0 && errno != EINTR) return abandon(os_fail(errno));
  if (::rename(tmp_path.c_str(), path.c_str()) != 0) return abandon(os_fail(errno));
  // The rename is durable only once the folder is. Folders on file systems that cannot sync
  // them answer EINVAL; the rename itself has then already done all that can be done.
  int dir = open_retrying(parent_folder(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir < 0) return {};
  auto s = fsync_fd(dir);
  ::close(dir);
  if (!s && s.error().os_code != EINVAL && s.error().os_code != EROFS) return s;
  return {};
}

}  // namespace dm::os
