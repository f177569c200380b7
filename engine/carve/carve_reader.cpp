/*
 * Serves the format checks' reads from one cached window of the image. carve_read refills the
 * window only when a read falls outside it, and the field readers, the EBML size reader and
 * find_pattern all go through carve_read, so each span it returns stays valid only until the next
 * call. find_pattern walks a range in chunks of at most 64 KiB and overlaps consecutive chunks by
 * the pattern length less one, so a match across a chunk boundary is still found.
 */
#include "carve_reader.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace dm {
namespace {

// The first occurrence of pattern in b. A PDF's or a ZIP entry's search runs through
// megabytes, so it goes through the C library's memmem rather than byte by byte.
std::optional<uint64_t> find_in(Bytes b, Bytes pattern) {
  const void* hit = ::memmem(b.data(), b.size(), pattern.data(), pattern.size());
  if (!hit) return std::nullopt;
  return static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - b.data());
}

}  // namespace

std::optional<Bytes> CarveReader::carve_read(uint64_t offset, uint64_t len) {
  auto end = checked_add(offset, len);
  if (!end || len > kCarveMaxRead || *end > source_len_) return std::nullopt;
  if (cancelled()) return std::nullopt;
  if (offset < cache_offset_ || *end > cache_offset_ + cache_len_) {
    // The window starts at the 4 KiB boundary at or below offset.
    cache_offset_ = offset & ~uint64_t{4095};
    // Always room for the read itself, which may start up to 4 KiB into the window.
    uint64_t n = std::min(source_len_ - cache_offset_, std::max(fill_, *end - cache_offset_));
    // Each miss doubles the next fill, up to 1 MiB: 64 KiB, 128 KiB, 256 KiB and so on;
    // start_candidate sets it back to 64 KiB.
    fill_ = std::min(fill_ * 2, kCarveCacheBytes);
    if (cache_.empty()) cache_.resize(static_cast<size_t>(std::min(kCarveCacheBytes, source_len_)));
    cache_len_ = n;
    // On a failed read the window is marked empty, so later reads refill it instead of serving
    // bytes that were never read.
    if (auto r = source_.read_exact_at(cache_offset_, std::span(cache_).first(static_cast<size_t>(n))); !r) {
      cache_len_ = 0;
      cache_offset_ = 0;
      return std::nullopt;
    }
  }
  return Bytes(cache_).subspan(static_cast<size_t>(offset - cache_offset_), static_cast<size_t>(len));
}

std::optional<uint64_t> CarveReader::find_pattern(uint64_t from, uint64_t to, Bytes pattern) {
  if (pattern.empty()) return std::nullopt;
  const uint64_t end = std::min(source_len_, to);
  const uint64_t plen = pattern.size();
  while (from < end && end - from >= plen) {
    uint64_t chunk = std::min(end - from, kCarveMaxRead);
    auto bytes = carve_read(from, chunk);
    if (!bytes) return std::nullopt;
    if (auto at = find_in(*bytes, pattern)) return from + *at;
    // The next chunk starts plen - 1 bytes before this one ends: a 64 KiB chunk and a 4-byte
    // pattern advance by 65533.
    from += chunk < plen ? 1 : chunk - plen + 1;
  }
  return std::nullopt;
}

std::optional<uint8_t> CarveReader::read_u8(uint64_t offset) {
  auto b = carve_read(offset, 1);
  if (!b) return std::nullopt;
  return (*b)[0];
}

#define DM_CARVE_FIELD(NAME, TYPE, READ)             \
  std::optional<TYPE> CarveReader::NAME(uint64_t offset) { \
    auto b = carve_read(offset, sizeof(TYPE));       \
    if (!b) return std::nullopt;                     \
    return READ<TYPE>(*b, 0);                        \
  }
DM_CARVE_FIELD(read_u16_le, uint16_t, read_le)
DM_CARVE_FIELD(read_u32_le, uint32_t, read_le)
DM_CARVE_FIELD(read_u64_le, uint64_t, read_le)
DM_CARVE_FIELD(read_u16_be, uint16_t, read_be)
DM_CARVE_FIELD(read_u64_be, uint64_t, read_be)
#undef DM_CARVE_FIELD

std::optional<std::pair<uint64_t, uint64_t>> CarveReader::read_ebml_size(uint64_t offset) {
  auto first = read_u8(offset);
  if (!first || *first == 0) return std::nullopt;
  // The byte sits in the low 8 bits of a 32-bit value, so clz counts 24 more than the byte's own
  // leading zeros; n is the number of bytes that follow. 0x81 gives n = 0 and 0x42 gives n = 1.
  const int n = __builtin_clz(static_cast<unsigned>(*first)) - 24;  // leading zero bits of the byte
  // The mask clears the length marker bit: for n = 1 it is 0x3F, so 0x42 keeps 0x02 before the
  // next byte is shifted in.
  uint64_t value = *first & (0x7Fu >> n);
  if (n > 0) {
    auto rest = carve_read(offset + 1, static_cast<uint64_t>(n));
    if (!rest) return std::nullopt;
    for (uint8_t b : *rest) value = (value << 8) | b;
  }
  return std::pair<uint64_t, uint64_t>{value, static_cast<uint64_t>(n) + 1};
}

}  // namespace dm
