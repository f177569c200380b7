#include "mft_layout.hpp"

#include <algorithm>

#include "attributes.hpp"
#include "run_list.hpp"

namespace dm {

// A corrupt $MFT size must not turn into hours of zeros, nor a run that claims more clusters
// than the volume has: the stream is cut where the last of its clusters inside the volume ends
// (clusters past the volume's end would only read as zeros), and to the volume itself.
std::vector<NtfsAttribute> clamped_mft_attrs(std::vector<NtfsAttribute> attrs, uint64_t cs, uint64_t volume_len,
                                             uint64_t& size) {
  size = attribute_stream_size(attrs);
  if (attrs.empty()) return attrs;
  if (auto* nr = std::get_if<NonResidentContent>(&attrs.front().content)) {
    uint64_t pos = 0;     // stream position of the run
    uint64_t inside = 0;  // stream position where the last byte inside the volume ends
    for (const DataRun& r : collect_nonresident_runs(attrs)) {
      const uint64_t run_bytes = checked_mul(r.clusters, cs).value_or(UINT64_MAX);
      const std::optional<uint64_t> at = checked_mul(r.lcn, cs);
      if (r.kind == 1 && at && *at < volume_len && run_bytes > 0)
        inside = saturating_add(pos, std::min(run_bytes, volume_len - *at));
      pos = saturating_add(pos, run_bytes);
    }
    size = std::min({size, inside, volume_len});
    nr->data_size = size;
    nr->initialized_size = std::min(nr->initialized_size, size);
  }
  return attrs;
}

std::optional<PlainMftLayout> plain_mft_layout(const std::vector<NtfsAttribute>& attrs, uint64_t cs,
                                               uint64_t volume_len) {
  if (attrs.empty() || cs == 0) return std::nullopt;
  const NonResidentContent* nr = attrs.front().non_resident();
  if (!nr || (attrs.front().flags & kAttrFlagCompressed)) return std::nullopt;
  PlainMftLayout layout;
  layout.valid = std::min(nr->data_size, nr->initialized_size);
  uint64_t start = 0;
  for (const DataRun& r : collect_nonresident_runs(attrs)) {
    if (start >= nr->data_size) break;
    const std::optional<uint64_t> len = checked_mul(r.clusters, cs);
    const std::optional<uint64_t> at = checked_mul(r.lcn, cs);
    if (r.kind != 1 || !len || !at) return std::nullopt;
    const std::optional<uint64_t> end = checked_add(*at, *len);
    const std::optional<uint64_t> next = checked_add(start, *len);
    if (!end || *end > volume_len || !next) return std::nullopt;
    layout.segments.push_back({start, *len, *at});
    start = *next;
  }
  return layout;
}

IoStatus read_mft_bytes(const Source& window, const PlainMftLayout& layout, uint64_t from, std::span<uint8_t> out) {
  const std::vector<MftSegment>& segments = layout.segments;
  const uint64_t to = std::min(saturating_add(from, out.size()), layout.valid);
  uint64_t pos = from;
  auto seg = std::upper_bound(segments.begin(), segments.end(), from,
                              [](uint64_t p, const MftSegment& sg) { return p < sg.start; });
  if (seg != segments.begin()) --seg;
  for (; pos < to && seg != segments.end(); ++seg) {
    if (pos >= seg->start + seg->len) continue;
    const uint64_t stop = std::min(to, seg->start + seg->len);
    auto dst = out.subspan(static_cast<size_t>(pos - from), static_cast<size_t>(stop - pos));
    if (auto r = window.read_exact_at(seg->at + (pos - seg->start), dst); !r) return r;
    pos = stop;
  }
  // The segments are contiguous from 0, so what is left is past them or past `valid`.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(std::max(pos, from) - from), out.end(), 0);
  return {};
}

}  // namespace dm
