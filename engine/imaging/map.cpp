/*
 * Implements the imaging map's lookups and its one change, set_range, over a sorted, contiguous
 * array of blocks. Every change goes through set_range, which keeps neighbours of equal status
 * merged and updates the per-status byte and block counters through count. totals and bytes_with
 * then just read those counters, and every lookup finds its block with holder's binary search.
 */
#include "map.hpp"

#include <algorithm>
#include <optional>

#include "../bytes.hpp"

namespace dm::imaging {

std::string_view phase_name(ImagingPhase p) {
  switch (p) {
    case ImagingPhase::Copying: return "copying";
    case ImagingPhase::Trimming: return "trimming";
    case ImagingPhase::Scraping: return "scraping";
    case ImagingPhase::Retrying: return "retrying";
    case ImagingPhase::Finished: return "finished";
  }
  return "copying";
}

// A letter's index in kStatusLetters is the status code: '-' sits at index 3, giving Bad. A letter
// not in the string gives none.
std::optional<BlockStatus> status_from_letter(char c) {
  auto i = kStatusLetters.find(c);
  if (i == std::string_view::npos) return std::nullopt;
  return static_cast<BlockStatus>(i);
}

// A zero size leaves no blocks at all, so holder and the lookups that use it must not be called on
// such a map.
ImagingMap::ImagingMap(uint64_t size) : size_(size) {
  if (size > 0) {
    blocks_.push_back(MapBlock{0, size, BlockStatus::NonTried});
    count(blocks_.back(), 1);
  }
}

void ImagingMap::count(const MapBlock& b, int sign) {
  const auto s = static_cast<size_t>(b.status);
  if (sign > 0) {
    bytes_[s] += b.size;
    counts_[s] += 1;
  } else {
    bytes_[s] -= b.size;
    counts_[s] -= 1;
  }
}

size_t ImagingMap::holder(uint64_t pos) const {
  // The last block that begins at or before pos; contiguity makes it the one holding pos.
  auto it = std::upper_bound(blocks_.begin(), blocks_.end(), pos,
                             [](uint64_t p, const MapBlock& b) { return p < b.pos; });
  // Block 0 always begins at 0, so for any pos below the size upper_bound lands past it and
  // subtracting one cannot underflow.
  return static_cast<size_t>(it - blocks_.begin()) - 1;
}

// With blocks [0,100 ?] [100,50 +] [150,50 ?], set_range(100, 60, Finished) gives lo 1, hi 3 and
// replacements [100,60 +] [160,40 ?]. n equals old_n, so nothing shifts.
void ImagingMap::set_range(uint64_t pos, uint64_t len, BlockStatus status) {
  const uint64_t end = std::min(saturating_add(pos, len), size_);
  if (pos >= end) return;
  // The blocks [lo, hi) are replaced by at most three: what is left of the first before pos,
  // the new block (grown over neighbours of its status), what is left of the last after end.
  size_t lo = holder(pos);
  size_t hi = holder(end - 1) + 1;
  const MapBlock first = blocks_[lo];
  const MapBlock last = blocks_[hi - 1];
  MapBlock made{pos, end - pos, status};
  std::array<MapBlock, 3> repl;
  size_t n = 0;
  if (first.pos < pos) {
    if (first.status == status) {
      made.pos = first.pos;
      made.size += pos - first.pos;
    } else {
      repl[n++] = MapBlock{first.pos, pos - first.pos, first.status};
    }
  } else if (lo > 0 && blocks_[lo - 1].status == status) {
    --lo;
    made.pos = blocks_[lo].pos;
    made.size += blocks_[lo].size;
  }
  std::optional<MapBlock> tail;
  const uint64_t last_end = last.pos + last.size;
  if (last_end > end) {
    if (last.status == status) made.size += last_end - end;
    else tail = MapBlock{end, last_end - end, last.status};
  } else if (hi < blocks_.size() && blocks_[hi].status == status) {
    made.size += blocks_[hi].size;
    ++hi;
  }
  repl[n++] = made;
  if (tail) repl[n++] = *tail;

  // Counters are adjusted while blocks [lo, hi) still hold the old blocks, before erase or insert
  // moves them.
  for (size_t i = lo; i < hi; ++i) count(blocks_[i], -1);
  for (size_t i = 0; i < n; ++i) count(repl[i], 1);
  const size_t old_n = hi - lo;
  const auto at = blocks_.begin() + static_cast<std::ptrdiff_t>(lo);
  if (n < old_n) blocks_.erase(at + static_cast<std::ptrdiff_t>(n), at + static_cast<std::ptrdiff_t>(old_n));
  else if (n > old_n) blocks_.insert(at + static_cast<std::ptrdiff_t>(old_n), n - old_n, MapBlock{});
  std::copy(repl.begin(), repl.begin() + static_cast<std::ptrdiff_t>(n), blocks_.begin() + static_cast<std::ptrdiff_t>(lo));
}

std::optional<StatusSpan> ImagingMap::next_with_status(uint64_t from, BlockStatus status) const {
  if (from >= size_) return std::nullopt;
  // After the binary search the scan is linear, passing blocks of other statuses.
  for (size_t i = holder(from); i < blocks_.size(); ++i) {
    const MapBlock& b = blocks_[i];
    if (b.status == status) return StatusSpan{b.pos > from ? b.pos : from, b.pos + b.size};
  }
  return std::nullopt;
}

BlockStatus ImagingMap::status_at(uint64_t pos) const { return blocks_[holder(pos)].status; }
MapBlock ImagingMap::block_at(uint64_t pos) const { return blocks_[holder(pos)]; }

MapTotals ImagingMap::totals() const {
  MapTotals t;
  t.finished = bytes_[static_cast<size_t>(BlockStatus::Finished)];
  t.non_tried = bytes_[static_cast<size_t>(BlockStatus::NonTried)];
  t.non_trimmed = bytes_[static_cast<size_t>(BlockStatus::NonTrimmed)];
  t.non_scraped = bytes_[static_cast<size_t>(BlockStatus::NonScraped)];
  t.bad = bytes_[static_cast<size_t>(BlockStatus::Bad)];
  // A Bad block count equals the number of separate bad runs only because set_range always merges
  // equal neighbours.
  t.bad_areas = counts_[static_cast<size_t>(BlockStatus::Bad)];
  return t;
}

}  // namespace dm::imaging
