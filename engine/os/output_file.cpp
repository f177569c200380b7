/*
 * Wraps one writable descriptor that OutputFile owns and closes on move-assignment, destruction or
 * close(). It offers whole and partial writes, positioned reads, syncing, length, timestamps, a
 * non-blocking lock and the file's opened place. Opening by path goes through
 * FolderHandle::open_image on the path's folder, so that folder's checks apply. check_own and
 * random_u64 are free helpers for the same output code.
 */
#include "output_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

#include "folder_handle.hpp"
#include "output_checks.hpp"

namespace dm::os {

using namespace detail;

OutputFile& OutputFile::operator=(OutputFile&& o) noexcept {
  if (this != &o) {
    // The held descriptor is closed before this object takes over the other's, which is left at -1
    // so its destructor closes nothing.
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
  auto [dir, name] = split_path(path);
  auto folder = FolderHandle::open(dir.empty() ? "." : dir);
  if (!folder) return std::unexpected(folder.error());
  return folder->open_image(name);
}

IoStatus OutputFile::write_all(std::span<const uint8_t> bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    // Each call asks for at most 0x7ffff000 bytes, the most Linux transfers in one write, so a 3
    // GiB buffer needs at least two calls.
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
  // UTIME_OMIT leaves the access time as it is; only the modification time is set.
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
  // off_t is signed, so an offset above INT64_MAX would turn negative.
  if (offset > static_cast<uint64_t>(INT64_MAX)) return os_fail(EFBIG);
  size_t want = std::min<size_t>(bytes.size(), 0x7ffff000);
  // This makes one call only: a short count is returned for the caller to continue from offset +
  // n.
  ssize_t n = ::pwrite(fd_, bytes.data(), want, static_cast<off_t>(offset));
  if (n < 0) return os_fail(errno);
  return static_cast<uint64_t>(n);
}

IoResult<uint64_t> OutputFile::pread_some(uint64_t offset, std::span<uint8_t> bytes) const {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return os_fail(EFBIG);
  const size_t want = std::min<size_t>(bytes.size(), 0x7ffff000);
  for (;;) {
    const ssize_t n = ::pread(fd_, bytes.data(), want, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<uint64_t>(n);
    if (errno != EINTR) return os_fail(errno);
  }
}

IoStatus OutputFile::sync() const { return fsync_fd(fd_); }

void OutputFile::start_writeback(uint64_t offset, uint64_t len) const {
  // The bounds make sure offset + len fits a signed off_t; when it does not, no writeback starts.
  // Its result is ignored because it only starts writing early, while sync() is what waits for the
  // data.
  if (offset > static_cast<uint64_t>(INT64_MAX) || len > static_cast<uint64_t>(INT64_MAX) - offset) return;
  (void)::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(len), SYNC_FILE_RANGE_WRITE);
}

IoResult<uint64_t> OutputFile::length() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return os_fail(errno);
  // A negative st_size is clamped to 0.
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
    // The flock lock belongs to the open file description, so it lasts until this descriptor is
    // closed.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return LockState::Held;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return LockState::Busy;
    // File systems that cannot lock give Unsupported rather than an error, so the caller can
    // choose to go on.
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return LockState::Unsupported;
    return os_fail(errno);
  }
}

IoResult<OpenedPlace> OutputFile::place() const { return opened_place(fd_); }

// The check uses the open descriptor's fstat, so renaming something into the path after opening
// cannot swap the file being judged.
IoStatus check_own(const std::string& path, int fd, bool one_link) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_fail(errno);
  return own_file(path, st, one_link, fd);
}

uint64_t random_u64() {
  uint64_t v = 0;
  size_t got = 0;
  auto* p = reinterpret_cast<unsigned char*>(&v);
  // getrandom may return fewer bytes than asked. The loop fills v piece by piece and gives up only
  // on an error other than EINTR.
  while (got < sizeof v) {
    ssize_t n = ::getrandom(p + got, sizeof v - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR) break;
  }
  if (got == sizeof v) return v;
  // No kernel source (seccomp, old kernels): the clock and a library random device still make a
  // clash with another process unlikely; the names are opened exclusively in any case.
  std::random_device rd;
  // Two 32-bit draws fill both halves, and the time and pid are XORed in as well.
  return (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ static_cast<uint64_t>(::time(nullptr)) ^
         static_cast<uint64_t>(::getpid());
}

}  // namespace dm::os
