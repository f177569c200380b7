// Where the imaging run writes: the image file. An interface so that tests can stand in a
// destination that fills up, fails to flush or writes short.
#pragma once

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

class FileImage final : public ImageTarget {
 public:
  explicit FileImage(os::OutputFile file) : file_(std::move(file)) {}
  IoResult<uint64_t> write_some(uint64_t offset, std::span<const uint8_t> bytes) override {
    return file_.pwrite_some(offset, bytes);
  }
  IoStatus flush() override { return file_.sync(); }
  const os::OutputFile& file() const { return file_; }

 private:
  os::OutputFile file_;
};

}  // namespace dm::imaging
