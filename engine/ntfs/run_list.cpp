/*
 * Decodes NTFS run lists, joins the runs of an attribute's parts by VCN, and reads a compression
 * unit's clusters. decode_run_list turns one part's encoded bytes into runs with absolute cluster
 * numbers. collect_nonresident_runs lays the parts of sorted attributes end to end as one list.
 * read_run_list fetches the clusters the stream reader names in its refs.
 */
#include "run_list.hpp"

#include <algorithm>

namespace dm {

std::vector<DataRun> decode_run_list(Bytes b) {
  std::vector<DataRun> runs;
  int64_t lcn = 0;
  size_t p = 0;
  while (p < b.size()) {
    const uint8_t h = b[p];
    // A zero header ends the list; a header of 0x90 or more would claim an offset field wider than
    // eight bytes.
    if (h == 0 || h >= 0x90) break;
    const size_t len_size = h & 0x0F;
    const size_t off_size = h >> 4;
    if (len_size < 1 || len_size > 8) break;
    // Written as a subtraction, which cannot wrap because p < size, so a header near the end never
    // reads past the bytes.
    if (b.size() - p < 1 + len_size + off_size) break;
    uint64_t clusters = 0;
    for (size_t i = 0; i < len_size; ++i) clusters |= static_cast<uint64_t>(b[p + 1 + i]) << (8 * i);
    // An offset field of no bytes marks a sparse run (kind 0), which leaves lcn where it was.
    if (off_size == 0) {
      runs.push_back({0, 0, clusters});
    } else {
      uint64_t raw = 0;
      for (size_t i = 0; i < off_size; ++i) raw |= static_cast<uint64_t>(b[p + 1 + len_size + i]) << (8 * i);
      // Sign-extends the offset: with a 2-byte field, 0xFFFF becomes -1, so the run starts one
      // cluster before the previous allocated run.
      if (off_size < 8 && (raw >> (8 * off_size - 1)) & 1) raw |= ~uint64_t{0} << (8 * off_size);
      int64_t next;
      // A start that overflows or goes below cluster 0 ends the list, and the runs before it are
      // kept.
      if (__builtin_add_overflow(lcn, static_cast<int64_t>(raw), &next) || next < 0) break;
      lcn = next;
      runs.push_back({1, static_cast<uint64_t>(lcn), clusters});
    }
    p += 1 + len_size + off_size;
  }
  return runs;
}

std::vector<DataRun> collect_nonresident_runs(const std::vector<NtfsAttribute>& attrs) {
  std::vector<DataRun> out;
  uint64_t next_vcn = 0;
  for (const NtfsAttribute& a : attrs) {
    const auto* nr = a.non_resident();
    if (!nr) continue;
    // A part that starts past the clusters covered so far gets a sparse run for the gap first,
    // e.g. start VCN 10 after 6 clusters gives a sparse run of 4.
    if (nr->start_vcn > next_vcn) {
      out.push_back({0, 0, nr->start_vcn - next_vcn});
      next_vcn = nr->start_vcn;
    }
    // Nonzero only when this part starts before next_vcn: its first skip clusters repeat the
    // earlier part and are dropped.
    uint64_t skip = next_vcn - nr->start_vcn;
    for (const DataRun& r : nr->runs) {
      if (skip >= r.clusters) {
        skip -= r.clusters;
        continue;
      }
      DataRun kept{r.kind, 0, r.clusters - skip};
      if (r.kind == 1) {
        // A trimmed start that overflows cannot be read: its clusters keep their place as zeros.
        if (auto l = checked_add(r.lcn, skip)) kept.lcn = *l;
        else kept.kind = 0;
      }
      skip = 0;
      auto end = checked_add(next_vcn, kept.clusters);
      // A cluster count that would overflow the VCN ends the list with the runs placed so far.
      if (!end) return out;
      next_vcn = *end;
      out.push_back(kept);
    }
  }
  return out;
}

IoStatus read_run_list(const Source& window, uint64_t cluster_size, const std::vector<ClusterRef>& refs,
                       std::vector<uint8_t>& buffer) {
  size_t i = 0;
  while (i < refs.size()) {
    if (!refs[i].allocated) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < refs.size() && refs[j].allocated && refs[j].lcn == refs[j - 1].lcn + 1) ++j;
    const uint64_t group = j - i;
    const size_t at = buffer.size();
    buffer.resize(at + static_cast<size_t>(group * cluster_size), 0);
    std::span<uint8_t> out(buffer.data() + at, static_cast<size_t>(group * cluster_size));
    // A cluster number whose byte position overflows lies past every volume: zeros.
    if (auto pos = checked_mul(refs[i].lcn, cluster_size)) {
      if (auto r = window.read_exact_at(*pos, out); !r) return r;
    }
    i = j;
  }
  return {};
}

}  // namespace dm
