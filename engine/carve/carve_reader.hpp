// The small read cache that the format checks walk through: a candidate's markers, boxes,
// chunk headers and directory entries lie close together, so one 1 MiB window serves most
// of them without going back to the image.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "../bytes.hpp"
#include "../cancel_flag.hpp"
#include "../source.hpp"

namespace dm {

inline constexpr uint64_t kCarveCacheBytes = 1ull << 20;
inline constexpr uint64_t kCarveMaxRead = 64ull << 10;

class CarveReader {
 public:
  // source: the whole image. cancel, when given, is polled on every read so that a walk
  // through gigabytes of one candidate stops soon after the user asks.
  explicit CarveReader(const Source& source, const CancelFlag* cancel = nullptr)
      : source_(source), source_len_(source.length()), cancel_(cancel) {}

  uint64_t source_len() const { return source_len_; }

  // A new candidate: its first fill reads 64 KiB and each further miss twice as much, up to
  // the whole window, so the many candidates that are small files or nothing at all do not
  // each copy a full 1 MiB from the image.
  void start_candidate() { fill_ = kFirstFill; }
  bool cancelled() const { return cancel_ && cancel_->is_cancelled(); }

  // len bytes at offset, valid until the next read; none past the image, above 64 KiB, on a
  // read error (which also empties the cache) or once the job is cancelled.
  std::optional<Bytes> carve_read(uint64_t offset, uint64_t len);

  // The first occurrence of pattern lying wholly in [from, min(to, image length)).
  std::optional<uint64_t> find_pattern(uint64_t from, uint64_t to, Bytes pattern);

  std::optional<uint8_t> read_u8(uint64_t offset);
  std::optional<uint16_t> read_u16_le(uint64_t offset);
  std::optional<uint32_t> read_u32_le(uint64_t offset);
  std::optional<uint64_t> read_u64_le(uint64_t offset);
  std::optional<uint16_t> read_u16_be(uint64_t offset);
  std::optional<uint64_t> read_u64_be(uint64_t offset);
  // An EBML variable-length number: (value with its length marker removed, length in bytes).
  std::optional<std::pair<uint64_t, uint64_t>> read_ebml_size(uint64_t offset);

 private:
  const Source& source_;
  uint64_t source_len_ = 0;
  const CancelFlag* cancel_ = nullptr;
  std::vector<uint8_t> cache_;  // allocated once at its full size; cache_len_ bytes are valid
  uint64_t cache_len_ = 0;
  uint64_t cache_offset_ = 0;
  static constexpr uint64_t kFirstFill = 64ull << 10;
  uint64_t fill_ = kCarveCacheBytes;
};

}  // namespace dm
