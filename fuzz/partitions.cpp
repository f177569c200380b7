// Partition detection and the volume search over a disk made of the input: read whole, then as
// a copy whose map marks some sectors unread (sector 0, the GPT header, or the sectors the last
// input byte picks), so that the backups, the backup GPT and the search all run on hostile
// bytes; the search once more with its sector-by-sector part and its step made small, so that
// a small input reaches the step boundaries. Every volume found must lie inside the disk's
// numbers, in disk order when searched.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/fs_kind.hpp"
#include "engine/partition.hpp"
#include "engine/source.hpp"
#include "engine/unread_areas.hpp"
#include "engine/volume_search.hpp"

using namespace dm;

namespace {

void check(const std::vector<Partition>& parts, uint64_t size) {
  uint64_t end = 0;
  for (const Partition& p : parts) {
    if (p.scheme != PartitionScheme::Search) continue;
    if (p.start < end || p.start >= size || p.len > size - p.start) std::abort();
    end = p.start + p.len;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = std::make_shared<MemorySource>(std::vector<uint8_t>(data, data + size));
  if (auto parts = detect_partitions(*image, DetectDepth::Copy)) check(*parts, size);
  (void)probe_foreign_fs(Bytes(data, size), Bytes(data, size));
  if (size == 0) return 0;
  const uint8_t pick = data[size - 1];
  std::vector<Extent> unread;
  if (pick & 1) unread.push_back({0, 512});
  if (pick & 2) unread.push_back({512, 512});
  if (pick & 4) unread.push_back({1024, 32 * 512});
  const uint64_t back = 512 * (static_cast<uint64_t>(pick >> 4) + 1);
  if ((pick & 8) && size / 512 * 512 >= back) unread.push_back({size / 512 * 512 - back, 512});
  MappedImageSource mapped(image, UnreadAreas(std::move(unread)));
  if (auto parts = detect_partitions(mapped, DetectDepth::Copy)) check(*parts, size);
  if (auto found = search_volumes(mapped)) check(*found, size);
  // The step boundaries, reached on a small disk.
  const SearchPlan small{512 * static_cast<uint64_t>(pick & 0x30), 512 * (static_cast<uint64_t>(pick >> 6) + 8)};
  if (auto found = search_volumes(mapped, small)) check(*found, size);
  return 0;
}
