/*
 * Checks a record's signature and update sequence, then puts each stride's saved bytes back in
 * place.
 */
#include "fixup.hpp"

#include "../bytes.hpp"

namespace dm {

bool apply_fixup(std::span<uint8_t> rec, std::string_view signature) {
  Bytes b(rec.data(), rec.size());
  const uint64_t n = rec.size();
  if (n < 8 || !bytes_equal(b, 0, signature)) return false;
  const uint64_t count = le16(b, 6);
  const uint64_t offset = le16(b, 4);
  if (count == 0 || offset + 2 * count > n) return false;
  const uint8_t s0 = rec[offset];
  const uint8_t s1 = rec[offset + 1];
  // Every stride end is checked before any is written, so a record that fails is left unchanged.
  // Strides that would reach past the record's size are skipped.
  for (uint64_t k = 0; k + 1 < count && (k + 1) * 512 <= n; ++k) {
    const uint64_t end = k * 512 + 510;
    if (rec[end] != s0 || rec[end + 1] != s1) return false;
  }
  for (uint64_t k = 0; k + 1 < count && (k + 1) * 512 <= n; ++k) {
    const uint64_t end = k * 512 + 510;
    rec[end] = rec[offset + 2 + 2 * k];
    rec[end + 1] = rec[offset + 3 + 2 * k];
  }
  return true;
}

}  // namespace dm
