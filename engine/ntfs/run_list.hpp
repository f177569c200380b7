// Run lists: the compact encoding of where a non-resident attribute's clusters lie, and the
// reading of a compression unit's clusters.
#pragma once

#include <cstdint>
#include <vector>

#include "../bytes.hpp"
#include "../io_error.hpp"
#include "../source.hpp"
#include "attribute.hpp"

namespace dm {

// One cluster of a compression unit.
struct ClusterRef {
  uint32_t allocated = 0;  // 1 allocated, 0 not
  uint64_t lcn = 0;
  bool operator==(const ClusterRef&) const = default;
};

// Decodes a run list up to the end of the bytes; a malformed run ends it and keeps the runs
// before it.
std::vector<DataRun> decode_run_list(Bytes encoded);

// The runs of every non-resident attribute of a list (ascending start VCN), each part placed
// at its own start VCN: a gap before a part (a lost extension record) becomes a sparse run,
// and clusters an earlier part already covered are dropped, so that later data never shifts
// onto earlier offsets.
std::vector<DataRun> collect_nonresident_runs(const std::vector<NtfsAttribute>& attrs);

// Appends the clusters of the allocated refs to the buffer, consecutive clusters in one read;
// refs that are not allocated add nothing. Bytes past the source's end are zeros.
IoStatus read_run_list(const Source& window, uint64_t cluster_size, const std::vector<ClusterRef>& refs,
                       std::vector<uint8_t>& buffer);

}  // namespace dm
