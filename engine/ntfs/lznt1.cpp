/*
 * Decompresses LZNT1 chunks, each led by a 16-bit header with its stored length and a compressed
 * bit. Compressed data mixes literals and back-references under flag bytes, and a back-reference
 * reaches only into the current chunk's output. The limit caps the result.
 */
#include "lznt1.hpp"

#include <algorithm>

namespace dm {
namespace {

// Decompresses one compressed chunk's data into out; false when a malformed token ends the
// whole decompression.
bool decompress_chunk(Bytes in, std::vector<uint8_t>& out, uint64_t limit) {
  const size_t chunk_start = out.size();
  size_t p = 0;
  while (p < in.size()) {
    const uint8_t flags = in[p++];
    for (int bit = 0; bit < 8 && p < in.size(); ++bit) {
      if (out.size() >= limit) return true;
      if (!(flags & (1u << bit))) {
        out.push_back(in[p++]);
        continue;
      }
      if (p + 2 > in.size()) return false;
      const uint16_t token = static_cast<uint16_t>(in[p] | (in[p + 1] << 8));
      p += 2;
      const uint64_t pos = out.size() - chunk_start;
      if (pos == 0) return false;
      unsigned l = 12;
      // The offset field gets fewer bits as the chunk grows: up to 16 bytes of output gives l =
      // 12, 17 to 32 gives l = 11, and so on down to l = 4.
      for (uint64_t v = pos - 1; v > 15 && l > 4; v >>= 1) --l;
      const uint64_t disp = (static_cast<uint64_t>(token) >> l) + 1;
      const uint64_t len = (token & ((1u << l) - 1)) + 3;
      if (disp > pos) return false;
      // Copies byte by byte, so a displacement shorter than the length repeats bytes that were
      // just written.
      for (uint64_t i = 0; i < len && out.size() < limit; ++i) out.push_back(out[out.size() - disp]);
    }
  }
  return true;
}

}  // namespace

std::vector<uint8_t> lznt1_decompress(Bytes in, uint64_t limit) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(std::min<uint64_t>(limit, 1ull << 20)));
  size_t p = 0;
  while (in.size() - p >= 2 && out.size() < limit) {
    const uint16_t h = static_cast<uint16_t>(in[p] | (in[p + 1] << 8));
    if (h == 0) break;
    p += 2;
    // The low 12 bits hold the length minus one; a chunk claiming more than remains is cut to what
    // is left.
    const size_t data_len = std::min<size_t>((h & 0x0FFF) + 1, in.size() - p);
    Bytes data = in.subspan(p, data_len);
    p += data_len;
    if (h & 0x8000) {
      if (!decompress_chunk(data, out, limit)) break;
    } else {
      const size_t take = static_cast<size_t>(std::min<uint64_t>(data.size(), limit - out.size()));
      out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(take));
    }
  }
  if (out.size() > limit) out.resize(static_cast<size_t>(limit));
  return out;
}

}  // namespace dm
