// The progress record of an imaging run, built from the map: the "copy" event's payload and
// the last state a finished job reports.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "clock.hpp"
#include "map.hpp"

namespace dm::imaging {


inline constexpr size_t kMapCells = 640;

struct CopySnapshot {
  std::string_view phase;  // a static phase name
  uint64_t size = 0;
  uint64_t finished = 0;
  uint64_t non_tried = 0;
  uint64_t non_trimmed = 0;
  uint64_t non_scraped = 0;
  uint64_t bad = 0;
  uint64_t bad_areas = 0;
  uint64_t pos = 0;
  std::string cells;  // kMapCells status letters: the disk map
  double rate = 0;
  uint64_t elapsed_secs = 0;
  uint64_t errors = 0;
  uint64_t last_good_secs = 0;
  bool operator==(const CopySnapshot&) const = default;
};

// The 640-cell disk map: each cell shows the most urgent status of the bytes it covers
// (bad, then non-trimmed, non-scraped, non-tried, finished).
std::string map_cells(const ImagingMap& map);

CopySnapshot copy_progress_snapshot(const ImagingMap& map, uint64_t size, Instant started, Instant now,
                                    uint64_t baseline, uint64_t errors, uint64_t last_good_secs);

}  // namespace dm::imaging
