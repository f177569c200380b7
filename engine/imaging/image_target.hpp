// Where the imaging run writes: the image file. An interface so that tests can stand in a
// destination that fills up, fails to flush or writes short.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "../io_error.hpp"
#include "../os/output_file.hpp"

namespace dm::imaging {

class ImageTarget {
 public:
  virtual ~ImageTarget() = default;
  // One positioned write; may write fewer bytes than asked, or fail with Interrupted.
  virtual IoResult<uint64_t> write_some(uint64_t offset, std::span<const uint8_t> bytes) = 0;
  // Everything written so far reaches the device, or an error says it may not have.
  virtual IoStatus flush() = 0;
};

// The image file. Written bytes are handed to the device in the background every few MiB, so
// that the flush before a save finds little left to write and the disk writes while the
// source is read, rather than all at once at the end.
class FileImage final : public ImageTarget {
 public:
  static constexpr uint64_t kWritebackEvery = 8ull << 20;

  explicit FileImage(os::OutputFile file) : file_(std::move(file)) {}
  IoResult<uint64_t> write_some(uint64_t offset, std::span<const uint8_t> bytes) override {
    auto n = file_.pwrite_some(offset, bytes);
    if (n && *n > 0) note_written(offset, *n);
    return n;
  }
  IoStatus flush() override {
    pending_ = 0;
    return file_.sync();
  }
  const os::OutputFile& file() const { return file_; }

 private:
  void note_written(uint64_t offset, uint64_t len) {
    uint64_t end = offset + len;  // pwrite_some never accepts a range past INT64_MAX
    low_ = pending_ == 0 ? offset : std::min(low_, offset);
    high_ = pending_ == 0 ? end : std::max(high_, end);
    pending_ += len;
    if (pending_ >= kWritebackEvery) {
      file_.start_writeback(low_, high_ - low_);
      pending_ = 0;
    }
  }

  os::OutputFile file_;
  uint64_t pending_ = 0;  // bytes written since the last writeback request
  uint64_t low_ = 0, high_ = 0;
};

}  // namespace dm::imaging
