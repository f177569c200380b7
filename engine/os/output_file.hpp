// An output file of the program's own: written, synced and closed through its descriptor only,
// never reached again by a path. Files are made and opened by a FolderHandle (folder_handle.hpp),
// the one way the program writes anything.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "../io_error.hpp"
#include "disk_host.hpp"

namespace dm::os {

// A disk's whole content is for its owner alone: images, mapfiles and their temporary files.
inline constexpr mode_t kPrivateFileMode = 0600;
// Saved files and reports: what the user's umask leaves of 0666.
inline constexpr mode_t kUserFileMode = 0666;
// Where an open file really is, asked of the open file itself rather than of its path: a link
// or a rename after the open cannot move it.
struct OpenedPlace {
  // existing: the kernel's name for it (from /proc/self/fd), empty when it cannot name it;
  // fs: its st_dev; block: none, as only regular files are opened.
  PathPlace where;
  uint64_t ino = 0;
};

enum class LockState : uint8_t { Held, Busy, Unsupported };

class FolderHandle;

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(OutputFile&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  OutputFile& operator=(OutputFile&& o) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // The image at `path`: its folder opened (FolderHandle::open), then open_image there. For
  // tools and tests; the imaging job keeps the folder it checked.
  static IoResult<OutputFile> open_read_write(const std::string& path);

  bool is_open() const { return fd_ >= 0; }
  // One pwrite at offset, without a shared file position. EINTR comes back as an
  // Interrupted error for the caller's loop to repeat; a 0 is passed on as it came.
  IoResult<uint64_t> pwrite_some(uint64_t offset, std::span<const uint8_t> bytes) const;
  // One pread at offset (a file opened for reading too, open_own_record); 0 at its end.
  IoResult<uint64_t> pread_some(uint64_t offset, std::span<uint8_t> bytes) const;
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
  friend class FolderHandle;
  friend class ReservedFile;
  explicit OutputFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};
// A file found at a name of ours is used only when it is the user's own: owned by the user
// this process runs as (else another local user made it, to read what goes into it or to
// decide what it says; on FAT, exFAT and NTFS, which keep no owner per file, any owner), and,
// with `one_link`, having no other name a write would go through. Judged on the open file `fd`.
// InvalidInput "PATH is not the user's own file: WHY" otherwise.
IoStatus check_own(const std::string& path, int fd, bool one_link);
// 64 bits from the kernel's random source (getrandom), for names that must not be guessed or
// repeated by another process.
uint64_t random_u64();
}  // namespace dm::os
