// The Linux file handle under every byte source: open for reading only, positioned reads,
// and the block-device size queries. The rest of the engine never calls the OS for these.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "../io_error.hpp"

namespace dm::os {

enum class FileType : uint8_t { Regular, BlockDevice, Other };

struct FileInfo {
  FileType type = FileType::Other;
  uint64_t size = 0;  // st_size; 0 for a device
  uint64_t dev = 0;   // st_dev: the file system the file lives on
  uint64_t rdev = 0;  // st_rdev: the device number of a block device
  uint64_t ino = 0;   // st_ino: with dev, which file this is
};

class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  File& operator=(File&& o) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Only a regular file or a block device, asked of the path before the open (so that no FIFO
  // can hang it and no character device is ever opened: opening some has effects) and of the
  // open descriptor after it. O_RDONLY | O_NONBLOCK | O_CLOEXEC; never O_EXCL and never a write
  // mode, so a source disk can be read while it is mounted and is never changed. `direct` adds
  // O_DIRECT.
  static IoResult<File> open_read_only(const std::string& path, bool direct = false);

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // One pread; EINTR is retried. 0 at or past the end.
  IoResult<uint64_t> pread_some(uint64_t offset, std::span<uint8_t> buf) const;
  // preads until the buffer is full, the end (a 0-byte read) or an error. An error after some
  // bytes arrived returns the bytes so far: the next read at the new offset meets the error.
  IoResult<uint64_t> pread_full(uint64_t offset, std::span<uint8_t> buf) const;

  IoResult<FileInfo> info() const;
  // BLKGETSIZE64.
  IoResult<uint64_t> block_device_size() const;
  // BLKSSZGET; 512 when the request fails or the answer is 0 or not a power of two.
  uint64_t block_sector_size() const;

 private:
  int fd_ = -1;
};

// The type of what an open descriptor reads: InvalidInput unless it is a regular file or a
// block device. Every way of making a source from a descriptor asks this.
IoResult<FileType> check_source_descriptor(int fd);

// What read_to_end does with a file longer than its limit.
enum class Overlong : uint8_t { Cut, Refuse };

// The file read from its current position to the end (a 0-byte read), EINTR retried. Past
// `max` bytes, Cut keeps the first `max` and Refuse fails with InvalidData. Plain reads rather
// than preads: a caller may hand it something that cannot be read at an offset, like a pipe.
// size_hint, the length the caller expects (at most max is taken from it), is allocated at
// once, so that a large file is not copied from buffer to ever larger buffer.
IoResult<std::string> read_to_end(const File& file, uint64_t max, Overlong overlong, uint64_t size_hint = 0);

}  // namespace dm::os
