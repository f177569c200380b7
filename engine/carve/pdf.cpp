#include <algorithm>

#include "end_finders.hpp"

namespace dm::carve {
namespace {

const Bytes kEof(reinterpret_cast<const uint8_t*>("%%EOF"), 5);

bool is_line_end(std::optional<uint8_t> b) { return b && (*b == '\r' || *b == '\n'); }

// The position after "%%EOF" at eof and up to two line-end bytes.
uint64_t after_eof(CarveReader& r, uint64_t eof) {
  uint64_t end = eof + 5;
  if (is_line_end(r.read_u8(end))) {
    ++end;
    if (is_line_end(r.read_u8(end))) ++end;
  }
  return end;
}

// An incremental update appends a body and another %%EOF: the first %%EOF in [end, to),
// unless another file starts on a sector boundary before it, in which case it belongs to
// that file and this one ends at end. The search goes a segment at a time and stops at the
// first such file, so a PDF among other files does not read the whole 16 MiB after it.
std::optional<uint64_t> next_update(CarveReader& r, uint64_t end, uint64_t to) {
  constexpr uint64_t kSegment = 64ull << 10;
  uint64_t p = (end + 511) & ~uint64_t{511};
  auto another_file_before = [&](uint64_t bound) {
    for (; p + kSignatureBytes <= bound; p += 512) {
      auto head = r.carve_read(p, kSignatureBytes);
      if (head && match_signature(*head)) return true;
    }
    return false;
  };
  for (uint64_t from = end; from < to && to - from >= kEof.size();) {
    const uint64_t seg_end = std::min(from + kSegment, to);
    // Occurrences that start in [from, seg_end); later ones start at seg_end or after.
    auto q = r.find_pattern(from, std::min(seg_end + kEof.size() - 1, to), kEof);
    if (another_file_before(q ? *q : seg_end)) return std::nullopt;
    if (q) return q;
    from = seg_end;
  }
  return std::nullopt;
}

}  // namespace

std::optional<CarveHit> find_pdf_end(CarveReader& r, uint64_t offset) {
  auto version = r.carve_read(offset + 5, 2);
  if (!version || ((*version)[0] != '1' && (*version)[0] != '2') || (*version)[1] != '.') return std::nullopt;
  const uint64_t limit = std::min(saturating_add(offset, 4 * kGiB), r.source_len());
  auto eof = r.find_pattern(offset + 8, limit, kEof);
  if (!eof) return std::nullopt;
  uint64_t end = after_eof(r, *eof);
  while (true) {
    auto next = next_update(r, end, std::min(saturating_add(end, 16 * kMiB), limit));
    if (!next) return make_hit(r, "pdf", offset, end);
    end = after_eof(r, *next);
  }
}

}  // namespace dm::carve
