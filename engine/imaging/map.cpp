#include "map.hpp"

#include <algorithm>
#include <iterator>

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

std::optional<BlockStatus> status_from_letter(char c) {
  auto i = kStatusLetters.find(c);
  if (i == std::string_view::npos) return std::nullopt;
  return static_cast<BlockStatus>(i);
}

ImagingMap::ImagingMap(uint64_t size) : size_(size) {
  if (size > 0) add(MapBlock{0, size, BlockStatus::NonTried});
}

std::vector<MapBlock> ImagingMap::blocks() const {
  std::vector<MapBlock> out;
  out.reserve(blocks_.size());
  for (const auto& [pos, b] : blocks_) out.push_back(b);
  return out;
}

void ImagingMap::add(const MapBlock& b) {
  blocks_.emplace_hint(blocks_.end(), b.pos, b);
  bytes_[static_cast<size_t>(b.status)] += b.size;
  counts_[static_cast<size_t>(b.status)] += 1;
}

ImagingMap::Tree::iterator ImagingMap::erase(Tree::iterator it) {
  bytes_[static_cast<size_t>(it->second.status)] -= it->second.size;
  counts_[static_cast<size_t>(it->second.status)] -= 1;
  return blocks_.erase(it);
}

ImagingMap::Tree::const_iterator ImagingMap::holder(uint64_t pos) const {
  // The last block that begins at or before pos; contiguity makes it the one holding pos.
  auto it = blocks_.upper_bound(pos);
  return std::prev(it);
}

ImagingMap::Tree::iterator ImagingMap::split_at(uint64_t pos) {
  if (pos >= size_) return blocks_.end();
  auto it = std::prev(blocks_.upper_bound(pos));
  if (it->first == pos) return it;
  MapBlock& first = it->second;
  uint64_t old_end = first.pos + first.size;
  first.size = pos - first.pos;
  // The bytes keep their status, so the totals are unchanged; only the block count grows.
  counts_[static_cast<size_t>(first.status)] += 1;
  return blocks_.emplace_hint(std::next(it), pos, MapBlock{pos, old_end - pos, first.status});
}

void ImagingMap::set_range(uint64_t pos, uint64_t len, BlockStatus status) {
  uint64_t end = std::min(saturating_add(pos, len), size_);
  if (pos >= end) return;
  auto first = split_at(pos);
  auto last = split_at(end);
  while (first != last) first = erase(first);
  bytes_[static_cast<size_t>(status)] += end - pos;
  counts_[static_cast<size_t>(status)] += 1;
  auto it = blocks_.emplace_hint(last, pos, MapBlock{pos, end - pos, status});
  auto next = std::next(it);
  if (next != blocks_.end() && next->second.status == status) {
    it->second.size += next->second.size;
    counts_[static_cast<size_t>(status)] -= 1;
    blocks_.erase(next);
  }
  if (it != blocks_.begin()) {
    auto prev = std::prev(it);
    if (prev->second.status == status) {
      prev->second.size += it->second.size;
      counts_[static_cast<size_t>(status)] -= 1;
      blocks_.erase(it);
    }
  }
}

std::optional<StatusSpan> ImagingMap::next_with_status(uint64_t from, BlockStatus status) const {
  if (from >= size_) return std::nullopt;
  for (auto it = holder(from); it != blocks_.end(); ++it) {
    const MapBlock& b = it->second;
    if (b.status == status) return StatusSpan{b.pos > from ? b.pos : from, b.pos + b.size};
  }
  return std::nullopt;
}

BlockStatus ImagingMap::status_at(uint64_t pos) const { return holder(pos)->second.status; }
MapBlock ImagingMap::block_at(uint64_t pos) const { return holder(pos)->second; }

MapTotals ImagingMap::totals() const {
  MapTotals t;
  t.finished = bytes_[static_cast<size_t>(BlockStatus::Finished)];
  t.non_tried = bytes_[static_cast<size_t>(BlockStatus::NonTried)];
  t.non_trimmed = bytes_[static_cast<size_t>(BlockStatus::NonTrimmed)];
  t.non_scraped = bytes_[static_cast<size_t>(BlockStatus::NonScraped)];
  t.bad = bytes_[static_cast<size_t>(BlockStatus::Bad)];
  t.bad_areas = counts_[static_cast<size_t>(BlockStatus::Bad)];
  return t;
}

}  // namespace dm::imaging
