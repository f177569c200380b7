#include "unread_areas.hpp"

#include <algorithm>

namespace dm {
namespace {

uint64_t end_of(const Extent& e) { return e.len > UINT64_MAX - e.offset ? UINT64_MAX : e.offset + e.len; }

}  // namespace

UnreadAreas::UnreadAreas(std::vector<Extent> areas) {
  std::erase_if(areas, [](const Extent& e) { return e.len == 0; });
  std::sort(areas.begin(), areas.end(), [](const Extent& a, const Extent& b) { return a.offset < b.offset; });
  for (const Extent& e : areas) {
    if (!areas_.empty() && e.offset <= end_of(areas_.back())) {
      areas_.back().len = std::max(end_of(areas_.back()), end_of(e)) - areas_.back().offset;
      continue;
    }
    areas_.push_back({e.offset, end_of(e) - e.offset});
  }
}

std::vector<Extent> UnreadAreas::within(uint64_t offset, uint64_t len) const {
  std::vector<Extent> out;
  if (len == 0) return out;
  const uint64_t end = end_of({offset, len});
  // The first area that ends after offset.
  auto it = std::upper_bound(areas_.begin(), areas_.end(), offset,
                             [](uint64_t pos, const Extent& e) { return pos < end_of(e); });
  for (; it != areas_.end() && it->offset < end; ++it) {
    const uint64_t from = std::max(it->offset, offset);
    out.push_back({from, std::min(end_of(*it), end) - from});
  }
  return out;
}

bool UnreadAreas::touches(uint64_t offset, uint64_t len) const {
  if (len == 0) return false;
  auto it = std::upper_bound(areas_.begin(), areas_.end(), offset,
                             [](uint64_t pos, const Extent& e) { return pos < end_of(e); });
  return it != areas_.end() && it->offset < end_of({offset, len});
}

uint64_t UnreadAreas::bytes_within(uint64_t offset, uint64_t len) const {
  uint64_t n = 0;
  for (const Extent& e : within(offset, len)) n += e.len;
  return n;
}

}  // namespace dm
