// The files the engine writes: the image of a disk (positioned writes, flushes) and small
// files replaced whole and durably (the mapfile). Only destinations are ever opened here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "../io_error.hpp"
#include "disk_host.hpp"

namespace dm::os {

// Where an open file really is, asked of the open file itself rather than of its path: a link
// or a rename after the open cannot move it.
struct OpenedPlace {
  // existing: the kernel's name for it (from /proc/self/fd), empty when it cannot name it;
  // fs: its st_dev; block: none, as only regular files are opened.
  PathPlace where;
  uint64_t ino = 0;
};

enum class LockState : uint8_t { Held, Busy, Unsupported };

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(OutputFile&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  OutputFile& operator=(OutputFile&& o) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // O_RDWR | O_CREAT | O_CLOEXEC, mode 0644; never O_TRUNC: an image being resumed keeps its
  // bytes. Anything but a regular file is refused, so no device is ever opened for writing.
  static IoResult<OutputFile> open_read_write(const std::string& path);
  // A file that did not exist: O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode 0666
  // less the umask. EEXIST when anything (a link too) already has the name, so no file of the
  // user's, nor another save's unfinished file, is ever opened or truncated.
  static IoResult<OutputFile> create_new(const std::string& path);

  bool is_open() const { return fd_ >= 0; }
  // One pwrite at offset, without a shared file position. EINTR comes back as an
  // Interrupted error for the caller's loop to repeat; a 0 is passed on as it came.
  IoResult<uint64_t> pwrite_some(uint64_t offset, std::span<const uint8_t> bytes) const;
  // fsync: the written bytes are on the device when this succeeds.
  IoStatus sync() const;
  // Sequential writes at the file position until every byte is written; EINTR is repeated.
  IoStatus write_all(std::span<const uint8_t> bytes) const;
  // futimens: the modification time set, the access time left alone (UTIME_OMIT).
  IoStatus set_modified(int64_t seconds, uint32_t nanoseconds) const;
  // Closes now and reports what close reports (some file systems give a delayed write error
  // here). The file is closed whatever the result.
  IoStatus close();
  // Asks the kernel to start writing [offset, offset+len) to the device now, without waiting
  // (sync_file_range with SYNC_FILE_RANGE_WRITE). Only a hint: it promises nothing, sync() does.
  void start_writeback(uint64_t offset, uint64_t len) const;
  IoResult<uint64_t> length() const;
  // ftruncate; used only to extend an image to its source's length.
  IoStatus set_length(uint64_t len) const;
  // An exclusive advisory lock (flock) without waiting, held until the file closes. Busy: another
  // open of the same file holds it. Unsupported: the file system has no such locks (some network
  // shares answer ENOLCK); the caller goes on without one.
  IoResult<LockState> try_lock() const;
  IoResult<OpenedPlace> place() const;

 private:
  explicit OutputFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// An open folder, for what is asked of the file system it lies on.
class FolderHandle {
 public:
  FolderHandle() = default;
  FolderHandle(FolderHandle&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FolderHandle& operator=(FolderHandle&& o) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle();

  // O_RDONLY | O_DIRECTORY | O_CLOEXEC.
  static IoResult<FolderHandle> open(const std::string& path);
  // syncfs: every written byte and every change of the whole file system is on the device when
  // this succeeds. It reports a writeback error of any file of that file system since the
  // previous call through this handle (or since the open), so a failure cannot be pinned on one
  // file.
  IoStatus sync_filesystem() const;
  // st_dev of the folder: the file system that files made in it are on.
  IoResult<uint64_t> device() const;

 private:
  explicit FolderHandle(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Makes the folder and every missing parent (mkdir, mode 0777 less the umask). A part that
// exists must be a folder, or a symbolic link to one. True when this call made the folder
// itself, false when it was there.
IoResult<bool> make_folders(const std::string& path);

// rename(2): replaces an existing file at `to`.
IoStatus rename_file(const std::string& from, const std::string& to);

// unlink(2); whatever the file's permissions.
IoStatus remove_file(const std::string& path);

// The length of the regular file at `path`, symbolic links followed; nothing when there is no
// such file, it is something else, or it cannot be examined.
std::optional<uint64_t> regular_file_size(const std::string& path);

// The path made absolute against the current folder; "." and ".." are left as they are, for
// the kernel to resolve. An empty path is refused as invalid input.
IoResult<std::string> absolute_path(const std::string& path);

// 64 bits from the kernel's random source (getrandom), for names that must not be guessed or
// repeated by another process.
uint64_t random_u64();

// Replaces the file at `path` with `bytes` so that a crash leaves either the old or the new
// file whole: write `tmp_path` (created or truncated), fsync it, rename it over `path`, fsync
// the folder. A failure before the rename leaves `path` untouched and removes `tmp_path`.
IoStatus replace_file(const std::string& path, const std::string& tmp_path, std::span<const uint8_t> bytes);

}  // namespace dm::os
