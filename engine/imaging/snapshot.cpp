/*
 * Turns the imaging map into the progress snapshot sent to the page. map_cells shrinks the map to
 * kMapCells status letters, each cell showing the worst status of any block that touches it.
 * copy_progress_snapshot adds the map's totals, the phase, the current position and a rate counted
 * from a baseline.
 */
#include "snapshot.hpp"

#include <algorithm>

namespace dm::imaging {

namespace {

// Holds pos * kMapCells when that product would pass 64 bits.
__extension__ typedef unsigned __int128 Wide;

// A cell takes the highest-ranked status among its blocks, so one bad block stays visible in a
// cell that is otherwise finished.
int priority(BlockStatus s) {
  switch (s) {
    case BlockStatus::Bad: return 4;
    case BlockStatus::NonTrimmed: return 3;
    case BlockStatus::NonScraped: return 2;
    case BlockStatus::NonTried: return 1;
    case BlockStatus::Finished: return 0;
  }
  return 0;
}

uint64_t cell_of(uint64_t pos, uint64_t size) {
  // Every disk below 28 PiB fits 64 bits; the wide division is many times slower and the
  // cells are rebuilt over every block four times a second.
  if (size <= UINT64_MAX / kMapCells) return pos * kMapCells / size;
  return static_cast<uint64_t>(static_cast<Wide>(pos) * kMapCells / size);
}

}  // namespace

std::string map_cells(const ImagingMap& map) {
  // Cells that no block reaches keep the non-tried letter; an empty map returns all cells that
  // way.
  std::string cells(kMapCells, status_letter(BlockStatus::NonTried));
  uint64_t size = map.size();
  if (size == 0) return cells;
  std::array<bool, kMapCells> touched{};
  std::array<BlockStatus, kMapCells> status{};
  map.for_each_block([&](const MapBlock& b) {
    uint64_t first = cell_of(b.pos, size);
    // last is clamped, so a block ending at the disk's end cannot index past the arrays.
    uint64_t last = std::min<uint64_t>(kMapCells - 1, cell_of(b.pos + b.size - 1, size));
    for (uint64_t c = first; c <= last; ++c) {
      if (!touched[c] || priority(b.status) > priority(status[c])) status[c] = b.status;
      touched[c] = true;
    }
  });
  for (size_t c = 0; c < kMapCells; ++c)
    if (touched[c]) cells[c] = status_letter(status[c]);
  return cells;
}

CopySnapshot copy_progress_snapshot(const ImagingMap& map, uint64_t size, Instant started, Instant now,
                                    uint64_t baseline, uint64_t errors, uint64_t last_good_secs) {
  MapTotals t = map.totals();
  auto elapsed = now > started ? now - started : Instant::duration::zero();
  double secs = std::chrono::duration<double>(elapsed).count();
  CopySnapshot s;
  s.phase = phase_name(map.current_phase);
  s.size = size;
  s.finished = t.finished;
  s.non_tried = t.non_tried;
  s.non_trimmed = t.non_trimmed;
  s.non_scraped = t.non_scraped;
  s.bad = t.bad;
  s.bad_areas = t.bad_areas;
  s.pos = map.current_pos;
  s.cells = map_cells(map);
  // The rate is the bytes finished since the baseline per second of the run, with elapsed time
  // floored at a millisecond so the division never meets zero; when finished is not above the
  // baseline, the rate is 0.
  s.rate = static_cast<double>(t.finished > baseline ? t.finished - baseline : 0) / std::max(secs, 0.001);
  s.elapsed_secs = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
  s.errors = errors;
  s.last_good_secs = last_good_secs;
  return s;
}

}  // namespace dm::imaging
