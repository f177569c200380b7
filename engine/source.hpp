// Read-only, positioned byte sources. Every byte the engine reads from a disk or an image
// passes through here: reads state their own offset (no shared file position), the end of the
// data reads as zero bytes rather than an error, and interrupted reads are retried.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "io_error.hpp"
#include "os/file.hpp"

namespace dm {

// A byte range; lists of extents describe a file's data, copy work and priority areas.
struct Extent {
  uint64_t offset = 0;
  uint64_t len = 0;
  bool operator==(const Extent&) const = default;
};

// The largest piece that travels between readers and sinks.
inline constexpr uint64_t kMaxPiece = 8ull << 20;

// A consumer of consecutive byte pieces that may fail.
class DataSink {
 public:
  virtual ~DataSink() = default;
  virtual IoStatus write(Bytes piece) = 0;
};

// A sink made from a callable, for small consumers.
class FunctionSink final : public DataSink {
 public:
  explicit FunctionSink(std::function<IoStatus(Bytes)> fn) : fn_(std::move(fn)) {}
  IoStatus write(Bytes piece) override { return fn_(piece); }

 private:
  std::function<IoStatus(Bytes)> fn_;
};

class Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t length() const = 0;
  // One read: may return fewer bytes than asked; 0 at or past the end; never fails there.
  virtual IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const = 0;
  // Fills the whole buffer; what lies past the end of the data is zero-filled.
  IoStatus read_exact_at(uint64_t offset, std::span<uint8_t> buf) const;
  // A new vector of exactly len bytes, filled as by read_exact_at. Callers bound len.
  IoResult<std::vector<uint8_t>> read_to_vec(uint64_t offset, uint64_t len) const;
  // Whether several threads may read at once. A disk is read by one thread at a time: on a
  // failing one, reads racing over bad areas only make it slower and hotter.
  virtual bool concurrent_reads() const { return false; }
  // Whether some of these bytes stand for sectors a copy never read (see unread_areas.hpp).
  // Only a copy read with its map knows; every other source was read whole.
  virtual bool has_unread() const { return false; }
  // The parts of [offset, offset + len) that were never read, in order.
  virtual std::vector<Extent> unread_in(uint64_t /*offset*/, uint64_t /*len*/) const { return {}; }
  // Whether any byte of [offset, offset + len) was never read.
  bool touches_unread(uint64_t offset, uint64_t len) const { return has_unread() && !unread_in(offset, len).empty(); }
};

// A disk device or image file opened by open_source.
class DeviceSource final : public Source {
 public:
  uint64_t length() const override { return len_; }
  IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const override;
  uint64_t sector_size() const { return sector_size_; }
  bool is_block_device() const { return block_device_; }
  bool is_direct() const { return direct_; }
  const os::File& file() const { return file_; }

 private:
  friend IoResult<DeviceSource> source_from_file(os::File file, bool direct);
  DeviceSource(os::File f, uint64_t len, uint64_t sector, bool block, bool direct)
      : file_(std::move(f)), len_(len), sector_size_(sector), block_device_(block), direct_(direct) {}
  IoResult<uint64_t> read_aligned(uint64_t offset, std::span<uint8_t> buf) const;

  os::File file_;
  uint64_t len_ = 0;
  uint64_t sector_size_ = 512;
  bool block_device_ = false;
  bool direct_ = false;
  // A DeviceSource belongs to one job at a time, so one reusable aligned buffer serves it.
  struct AlignedBuffer {
    std::unique_ptr<uint8_t, void (*)(void*)> data{nullptr, nullptr};
    size_t size = 0;
  };
  mutable std::shared_ptr<AlignedBuffer> bounce_ = std::make_shared<AlignedBuffer>();
};

// Opens a disk device or an image file for reading only. With direct set, a block device is
// read with O_DIRECT (unbuffered, as a raw-disk copy needs); regular files never are.
IoResult<DeviceSource> open_source(const std::string& path, bool direct = false);

// The image under analysis; shared by reference count between the analysis, every window
// over it and the scan that keeps the volumes' readers.
class FileSource final : public Source {
 public:
  static IoResult<std::shared_ptr<FileSource>> open(const std::string& path);
  uint64_t length() const override { return len_; }
  IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const override;
  bool concurrent_reads() const override { return regular_; }

 private:
  FileSource(os::File f, uint64_t len, bool regular) : file_(std::move(f)), len_(len), regular_(regular) {}
  os::File file_;
  uint64_t len_ = 0;
  bool regular_ = false;  // an image file, not a disk
};

// Bytes held in memory: tests, fuzz targets and small in-memory volumes.
class MemorySource final : public Source {
 public:
  explicit MemorySource(std::vector<uint8_t> data) : data_(std::move(data)) {}
  uint64_t length() const override { return data_.size(); }
  IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const override;
  bool concurrent_reads() const override { return true; }
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

// One byte range of a shared source; positions are relative to the window's start.
class WindowSource final : public Source {
 public:
  WindowSource(std::shared_ptr<const Source> file, uint64_t offset, uint64_t len)
      : file_(std::move(file)), offset_(offset), len_(len) {}
  uint64_t length() const override { return len_; }
  IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const override;
  bool concurrent_reads() const override { return file_->concurrent_reads(); }
  bool has_unread() const override { return file_->has_unread(); }
  std::vector<Extent> unread_in(uint64_t offset, uint64_t len) const override;
  uint64_t offset() const { return offset_; }
  const std::shared_ptr<const Source>& file() const { return file_; }

 private:
  std::shared_ptr<const Source> file_;
  uint64_t offset_ = 0;
  uint64_t len_ = 0;
};

// Delivers the extents of a window to a sink in pieces of at most 8 MiB: exactly `size`
// bytes, the extents' bytes in order cut at size, then zeros. A piece never spans extents.
IoStatus copy_runs(const WindowSource& window, std::span<const Extent> extents, uint64_t size, DataSink& sink);

// Hands n zero bytes to the sink in pieces of at most 8 MiB.
IoStatus feed_zero_chunks(uint64_t n, DataSink& sink);

// read_to_vec of the window [window_offset, window_offset + window_len) of any source.
IoResult<std::vector<uint8_t>> read_range(const Source& source, uint64_t window_offset, uint64_t window_len,
                                          uint64_t offset, uint64_t len);

}  // namespace dm
