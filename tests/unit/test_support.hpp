// Small helpers shared by the unit tests.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/io_error.hpp"
#include "engine/source.hpp"

namespace dm::test {

// Little-endian values written in place into bytes that are already there.
inline void put16(std::vector<uint8_t>& b, size_t off, uint64_t v) {
  for (size_t i = 0; i < 2; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put32(std::vector<uint8_t>& b, size_t off, uint64_t v) {
  for (size_t i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put64(std::vector<uint8_t>& b, size_t off, uint64_t v) {
  for (size_t i = 0; i < 8; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A whole file's bytes; empty when it cannot be read.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// An image held in memory, seen as a volume from its first byte to its last.
inline WindowSource window_of(const std::vector<uint8_t>& bytes) {
  return WindowSource(std::make_shared<MemorySource>(bytes), 0, bytes.size());
}

// Keeps every piece a reader delivers, each apart (got) and joined (bytes); fails with
// "sink full" on the piece numbered fail_at (1-based), if any.
struct CollectSink final : DataSink {
  std::vector<std::vector<uint8_t>> got;
  std::vector<uint8_t> bytes;
  size_t fail_at = 0;
  IoStatus write(Bytes piece) override {
    if (got.size() + 1 == fail_at) return io_fail(IoKind::Other, "sink full");
    got.emplace_back(piece.begin(), piece.end());
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    return {};
  }
  std::vector<size_t> sizes() const {
    std::vector<size_t> v;
    for (const auto& g : got) v.push_back(g.size());
    return v;
  }
};

// A temporary file removed when the object goes.
class TempFile {
 public:
  explicit TempFile(const std::vector<uint8_t>& bytes) {
    char tmpl[] = "/tmp/dm-test-XXXXXX";
    int fd = ::mkstemp(tmpl);
    path_ = tmpl;
    if (fd >= 0) {
      if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) path_.clear();
      ::close(fd);
    }
  }
  ~TempFile() {
    if (!path_.empty()) std::filesystem::remove(path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A fresh folder of its own, removed with all it holds when the object goes, also when an
// assertion ends the test early.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/dm-test-XXXXXX";
    if (::mkdtemp(tmpl) != nullptr) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Bytes in memory whose reads fail with EIO wherever they touch [bad, bad + bad_len), as a
// damaged area of a disk does; concurrent: read from several threads at once, as an image is.
class FailingMemory final : public Source {
 public:
  FailingMemory(std::vector<uint8_t> data, uint64_t bad, uint64_t bad_len, bool concurrent = false)
      : data_(std::move(data)), bad_(bad), bad_len_(bad_len), concurrent_(concurrent) {}
  uint64_t length() const override { return data_.length(); }
  bool concurrent_reads() const override { return concurrent_; }
  IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const override {
    if (!buf.empty() && offset < bad_ + bad_len_ && bad_ < offset + buf.size()) return os_fail(EIO);
    return data_.read_at(offset, buf);
  }

 private:
  MemorySource data_;
  uint64_t bad_, bad_len_;
  bool concurrent_;
};

// A volume window over bytes with one damaged area.
inline WindowSource failing_window(const std::vector<uint8_t>& bytes, uint64_t bad, uint64_t bad_len,
                                   bool concurrent = false) {
  return WindowSource(std::make_shared<FailingMemory>(bytes, bad, bad_len, concurrent), 0, bytes.size());
}

inline std::vector<uint8_t> pattern(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return v;
}

}  // namespace dm::test
