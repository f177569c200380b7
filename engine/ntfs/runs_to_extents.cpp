#include "runs_to_extents.hpp"

#include <algorithm>

#include "attributes.hpp"
#include "run_list.hpp"

namespace dm {

std::vector<Extent> ntfs_runs_to_extents(uint64_t cluster_size, const EntryData& data) {
  std::vector<Extent> out;
  if (const auto* ex = std::get_if<ExtentsData>(&data)) {
    uint64_t remaining = ex->len;
    for (const Extent& e : ex->extents) {
      uint64_t take = std::min(remaining, e.len);
      if (take == 0) break;
      out.push_back({e.offset, take});
      remaining -= take;
    }
    return out;
  }
  const auto& attrs = std::get<NtfsAttributesData>(data).attrs;
  uint64_t remaining = attribute_stream_size(attrs);
  // Parts are placed by their start VCN, as the stream reader places them: a lost extension
  // record is a gap, not a shift of the later runs onto earlier offsets.
  for (const DataRun& run : collect_nonresident_runs(attrs)) {
    auto bytes = checked_mul(run.clusters, cluster_size);
    if (!bytes) return out;
    uint64_t take = std::min(remaining, *bytes);
    if (take == 0) return out;
    if (run.kind == 1)
      if (auto off = checked_mul(run.lcn, cluster_size)) out.push_back({*off, take});
    remaining -= take;
  }
  return out;
}

}  // namespace dm
