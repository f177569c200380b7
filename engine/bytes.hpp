// Little-endian and big-endian field reads over byte spans, and checked arithmetic for
// numbers that come from a disk. Every on-disk parser goes through these: a field that lies
// past the bytes actually read yields nothing instead of reading out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace dm {

using Bytes = std::span<const uint8_t>;

template <typename T>
inline std::optional<T> read_le(Bytes b, size_t off) {
  if (off > b.size() || b.size() - off < sizeof(T)) return std::nullopt;
  T v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>(v | (static_cast<T>(b[off + i]) << (8 * i)));
  return v;
}

template <typename T>
inline std::optional<T> read_be(Bytes b, size_t off) {
  if (off > b.size() || b.size() - off < sizeof(T)) return std::nullopt;
  T v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>((v << 8) | static_cast<T>(b[off + i]));
  return v;
}

// Reads that the caller has already bounds-checked (for example after checking the span's
// size once for a fixed-layout structure); out-of-range still yields 0, never UB.
inline uint8_t u8_at(Bytes b, size_t off) { return off < b.size() ? b[off] : 0; }
inline uint16_t le16(Bytes b, size_t off) { return read_le<uint16_t>(b, off).value_or(0); }
inline uint32_t le32(Bytes b, size_t off) { return read_le<uint32_t>(b, off).value_or(0); }
inline uint64_t le64(Bytes b, size_t off) { return read_le<uint64_t>(b, off).value_or(0); }
inline uint16_t be16(Bytes b, size_t off) { return read_be<uint16_t>(b, off).value_or(0); }
inline uint32_t be32(Bytes b, size_t off) { return read_be<uint32_t>(b, off).value_or(0); }
inline uint64_t be64(Bytes b, size_t off) { return read_be<uint64_t>(b, off).value_or(0); }

// True when the bytes at off equal text exactly (false when they lie past the span).
inline bool bytes_equal(Bytes b, size_t off, std::string_view text) {
  if (off > b.size() || b.size() - off < text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (b[off + i] != static_cast<uint8_t>(text[i])) return false;
  return true;
}

inline std::optional<uint64_t> checked_add(uint64_t a, uint64_t b) {
  uint64_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}
inline std::optional<uint64_t> checked_mul(uint64_t a, uint64_t b) {
  uint64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}
inline uint64_t saturating_add(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_add_overflow(a, b, &r) ? UINT64_MAX : r;
}

}  // namespace dm
