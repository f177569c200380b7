/*
 * Lists the byte ranges to copy first: the source's first and last MiB, each detected partition's
 * first 64 KiB and last 4 KiB, and, for each NTFS partition, the clusters its $MFT's allocated
 * runs hold. plan_metadata_areas builds the list, and push_mft_extents locates one partition's
 * $MFT through a window over that partition and turns its runs into absolute offsets by adding the
 * partition's start.
 */
#include "priority_areas.hpp"

#include <algorithm>
#include <memory>

#include "../partition.hpp"
#include "volume.hpp"

namespace dm {
namespace {

void push_mft_extents(const Source& source, const Partition& p, std::vector<Extent>& out) {
  // A partition that starts past the source's end gets a window of length zero rather than a
  // length that wraps.
  const uint64_t avail = source.length() > p.start ? source.length() - p.start : 0;
  // The window only borrows the source for the length of this call.
  std::shared_ptr<const Source> borrowed(std::shared_ptr<const Source>(), &source);
  WindowSource window(borrowed, p.start, std::min(p.len, avail));
  auto loc = locate_mft(window);
  if (!loc) return;
  const uint64_t cs = loc->boot.cluster_size;
  for (const NtfsAttribute& a : loc->mft_attrs) {
    const auto* nr = a.non_resident();
    if (!nr) continue;
    for (const DataRun& r : nr->runs) {
      // Only allocated runs (kind 1) have clusters on disk; sparse runs have nothing to copy.
      if (r.kind != 1) continue;
      auto rel = checked_mul(r.lcn, cs);
      auto len = checked_mul(r.clusters, cs);
      // A run whose byte position or length overflows, or whose absolute start does, adds no area.
      if (!rel || !len) continue;
      auto abs = checked_add(p.start, *rel);
      if (!abs) continue;
      out.push_back({*abs, *len});
    }
  }
}

}  // namespace

std::vector<Extent> plan_metadata_areas(const Source& source) {
  std::vector<Extent> out;
  const uint64_t len = source.length();
  // A source of at most 1 MiB gets only this area; a longer one also gets its last MiB, which
  // overlaps the first when the source is under 2 MiB.
  out.push_back({0, std::min(len, kDiskEndArea)});
  if (len > kDiskEndArea) out.push_back({len - kDiskEndArea, kDiskEndArea});
  auto parts = detect_partitions(source);
  if (!parts) return out;
  for (const Partition& p : *parts) {
    out.push_back({p.start, kPartitionHeadArea});
    // A partition of at most 4 KiB has its tail area start at its own start.
    const uint64_t tail = p.len > kPartitionTailArea ? p.len - kPartitionTailArea : 0;
    out.push_back({saturating_add(p.start, tail), kPartitionTailArea});
    if (p.fs_kind == FsKind::Ntfs) push_mft_extents(source, p, out);
  }
  return out;
}

}  // namespace dm
