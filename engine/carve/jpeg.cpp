/*
 * Finds where a JPEG ends by walking its markers from after the start marker, with a 256 MiB
 * limit. Segments are skipped by their lengths. After each start-of-scan, the entropy data is
 * searched for FF bytes until end-of-image, another marker between scans, or damage. A scan
 * damaged at least kWorthKeeping bytes in still yields a hit, marked incomplete.
 */
#include <algorithm>
#include <cstring>

#include "end_finders.hpp"

namespace dm::carve {
namespace {

constexpr uint64_t kJpegLimit = 256 * kMiB;
// Damage this far into the entropy data still leaves most of a photo worth having.
constexpr uint64_t kWorthKeeping = 8192;

// These are the start-of-frame markers. C4, C8 and CC fall in the same range but are not frames.
bool is_frame_marker(uint8_t m) {
  switch (m) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC5: case 0xC6: case 0xC7:
    case 0xC9: case 0xCA: case 0xCB: case 0xCD: case 0xCE: case 0xCF:
      return true;
    default:
      return false;
  }
}

// A marker that may stand between two scans of a progressive or multi-scan file.
bool is_between_scans(uint8_t m) { return (m >= 0xC0 && m <= 0xCF) || (m >= 0xDA && m <= 0xEF) || m == 0xFE; }

}  // namespace

std::optional<CarveHit> find_jpeg_end(CarveReader& r, uint64_t offset) {
  const uint64_t limit = std::min(saturating_add(offset, kJpegLimit), r.source_len());
  bool sof = false;
  // Keeps a cut-off file as an incomplete hit (complete = 0) only when the scan got at least 8192
  // bytes in. For example, damage 5000 bytes into the scan gives none.
  auto damaged = [&](uint64_t at, uint64_t scan_start) -> std::optional<CarveHit> {
    if (at - scan_start >= kWorthKeeping) return make_hit(r, "jpg", offset, at, 0);
    return std::nullopt;
  };
  uint64_t pos = offset + 2;
  while (pos < limit) {
    auto b = r.read_u8(pos);
    if (!b || *b != 0xFF) return std::nullopt;
    uint64_t p = pos + 1;
    std::optional<uint8_t> m;
    // Repeated FF bytes before a marker are fill and are skipped.
    while (true) {
      if (p >= limit) return std::nullopt;
      m = r.read_u8(p);
      if (!m) return std::nullopt;
      if (*m != 0xFF) break;
      ++p;
    }
    const uint64_t after = p + 1;
    // FF 00 outside a scan, or a second start marker, means this is not one well-formed JPEG.
    if (*m == 0x00 || *m == 0xD8) return std::nullopt;
    // TEM and the restart markers carry no length field.
    if (*m == 0x01 || (*m >= 0xD0 && *m <= 0xD7)) {
      pos = after;
      continue;
    }
    if (*m == 0xD9) return sof ? make_hit(r, "jpg", offset, after) : std::nullopt;
    auto len = r.read_u16_be(after);
    if (!len || *len < 2) return std::nullopt;
    // The segment length counts its own two bytes, so pos lands on the next marker.
    pos = after + *len;
    if (is_frame_marker(*m)) sof = true;
    if (*m != 0xDA) continue;
    if (pos >= limit || !sof) return std::nullopt;

    // Entropy-coded data: only FF bytes matter, so search for them a chunk at a time.
    const uint64_t s = pos;
    uint64_t q = s;
    bool next_scan = false;
    while (!next_scan) {
      if (q >= limit) return std::nullopt;
      auto chunk = r.carve_read(q, std::min(limit - q, kCarveMaxRead));
      // A failed read caused by cancellation gives none. Any other failed read keeps what came
      // before as damaged data.
      if (!chunk) return r.cancelled() ? std::nullopt : damaged(q, s);
      const void* ff = std::memchr(chunk->data(), 0xFF, chunk->size());
      if (!ff) {
        q += chunk->size();
        continue;
      }
      const uint64_t f = q + static_cast<uint64_t>(static_cast<const uint8_t*>(ff) - chunk->data());
      auto n = r.read_u8(f + 1);
      if (!n) return r.cancelled() ? std::nullopt : damaged(f, s);
      // FF 00 is stuffing and FF D0..D7 are restarts, both part of scan data. FF FF steps one byte
      // so the second FF is tested again.
      if (*n == 0x00 || (*n >= 0xD0 && *n <= 0xD7)) {
        q = f + 2;
      } else if (*n == 0xFF) {
        q = f + 1;
      } else if (*n == 0xD9) {
        return make_hit(r, "jpg", offset, f + 2);
      } else if (is_between_scans(*n)) {
        // Rewinding to f lets the outer loop read this FF as the next marker.
        pos = f;
        next_scan = true;
      } else {
        return damaged(f, s);
      }
    }
  }
  return std::nullopt;
}

}  // namespace dm::carve
