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

}  // namespace

std::optional<CarveHit> find_pdf_end(CarveReader& r, uint64_t offset) {
  auto version = r.carve_read(offset + 5, 2);
  if (!version || ((*version)[0] != '1' && (*version)[0] != '2') || (*version)[1] != '.') return std::nullopt;
  const uint64_t limit = std::min(saturating_add(offset, 4 * kGiB), r.source_len());
  auto eof = r.find_pattern(offset + 8, limit, kEof);
  if (!eof) return std::nullopt;
  uint64_t end = after_eof(r, *eof);
  while (true) {
    // An incremental update appends a body and another %%EOF; a later %%EOF belongs to this
    // file only when no other file starts on a sector boundary in between.
    auto next = r.find_pattern(end, std::min(saturating_add(end, 16 * kMiB), limit), kEof);
    if (!next) return make_hit(r, "pdf", offset, end);
    for (uint64_t p = (end + 511) & ~uint64_t{511}; p + kSignatureBytes <= *next; p += 512) {
      auto head = r.carve_read(p, kSignatureBytes);
      if (head && match_signature(*head)) return make_hit(r, "pdf", offset, end);
    }
    end = after_eof(r, *next);
  }
}

}  // namespace dm::carve
