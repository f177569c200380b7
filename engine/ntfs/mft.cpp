#include "mft.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "attributes.hpp"
#include "mft_batches.hpp"
#include "run_list.hpp"
#include "stream.hpp"

namespace dm {
namespace {

// The records are cut from pieces read into one reused buffer. A small one touches little fresh
// memory (a first touch of a page costs a fault), and the chunker is indifferent to the size.
constexpr uint64_t kMftPiece = 256ull << 10;

// A corrupt $MFT size must not turn into hours of zeros, nor a run that claims more clusters
// than the volume has: the stream is cut where the last of its clusters inside the volume ends
// (clusters past the volume's end would only read as zeros), and to the volume itself.
std::vector<NtfsAttribute> clamped_mft_attrs(const NtfsVolume& volume, uint64_t& size) {
  std::vector<NtfsAttribute> attrs = volume.mft_attrs();
  size = attribute_stream_size(attrs);
  if (attrs.empty()) return attrs;
  if (auto* nr = std::get_if<NonResidentContent>(&attrs.front().content)) {
    const uint64_t cs = volume.boot().cluster_size;
    const uint64_t volume_len = volume.window().length();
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

}  // namespace

IoResult<MftScan> read_mft_entries(const NtfsVolume& volume, const ProgressFn& progress) {
  // The calling thread reads and folds; the others read facts.
  MftReadOptions options;
  options.workers = listing_workers();
  return read_mft_entries(volume, progress, options);
}

namespace {

// Stream bytes [start, start + len) of the $MFT lie at volume offset `at`.
struct MftSegment {
  uint64_t start, len, at;
};

// The $MFT's segments when every run is allocated and inside the volume and the stream is not
// compressed, as on any sound volume; anything else is left to the general stream reader.
std::optional<std::vector<MftSegment>> plain_mft_layout(const NtfsVolume& volume,
                                                        const std::vector<NtfsAttribute>& attrs) {
  if (attrs.empty() || volume.boot().cluster_size == 0) return std::nullopt;
  const NonResidentContent* nr = attrs.front().non_resident();
  if (!nr || (attrs.front().flags & kAttrFlagCompressed)) return std::nullopt;
  const uint64_t cs = volume.boot().cluster_size;
  std::vector<MftSegment> segments;
  uint64_t start = 0;
  for (const DataRun& r : collect_nonresident_runs(attrs)) {
    if (start >= nr->data_size) break;
    const std::optional<uint64_t> len = checked_mul(r.clusters, cs);
    const std::optional<uint64_t> at = checked_mul(r.lcn, cs);
    if (r.kind != 1 || !len || !at) return std::nullopt;
    const std::optional<uint64_t> end = checked_add(*at, *len);
    const std::optional<uint64_t> next = checked_add(start, *len);
    if (!end || *end > volume.window().length() || !next) return std::nullopt;
    segments.push_back({start, *len, *at});
    start = *next;
  }
  return segments;
}

// Stream bytes [from, from + out.size()): read where a segment holds them below `valid`,
// zeros elsewhere, as the stream reader delivers them.
IoStatus read_mft_bytes(const Source& window, const std::vector<MftSegment>& segments, uint64_t valid, uint64_t from,
                        std::span<uint8_t> out) {
  const uint64_t to = std::min(from + out.size(), valid);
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
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(pos - from), out.end(), 0);
  return {};
}

}  // namespace

IoResult<MftScan> read_mft_entries(const NtfsVolume& volume, const ProgressFn& progress, MftReadOptions options) {
  uint64_t size = 0;
  const std::vector<NtfsAttribute> attrs = clamped_mft_attrs(volume, size);
  const uint64_t record_size = volume.boot().record_size;
  const uint64_t record_count = size / record_size;
  MftChunker chunker(record_size, record_count, progress);
  MftVisitor& v = chunker.visitor();
  // A small $MFT is not worth the threads. The records are read straight into the batches, on
  // this thread: a device source is not read from two threads at once.
  std::optional<std::vector<MftSegment>> layout;
  if (options.workers > 0 && record_count >= 4 * uint64_t{options.batch_records}) layout = plain_mft_layout(volume, attrs);
  if (layout) {
    RecordBatches batches(v, static_cast<size_t>(record_size), options);
    const uint64_t valid = std::min(size, attrs.front().non_resident()->initialized_size);
    for (uint64_t r = 0; r < record_count;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(batches.batch_records(), record_count - r));
      if (auto st = read_mft_bytes(volume.window(), *layout, valid, r * record_size, batches.next(r, n)); !st)
        return std::unexpected(st.error());
      batches.submit();
      r += n;
    }
    batches.finish();
    v.entries.finish();
    std::vector<uint64_t>& touched = batches.touched();
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (uint64_t r : touched)
      if (MftEntry* e = v.entries.find(r)) sort_by_vcn(*e, v.entries.bytes);
  } else if (auto r = stream_attribute_data(volume.window(), volume.boot().cluster_size, attrs, chunker, kMftPiece);
             !r) {
    return std::unexpected(r.error());
  } else {
    v.entries.finish();
    for (MftEntry& e : v.entries) sort_by_vcn(e, v.entries.bytes);
  }
  const uint64_t volume_len = volume.window().length();
  for (MftEntry& e : v.entries)
    e.data_cut = bound_stream_size(e.data, v.entries.bytes, volume.boot().cluster_size, volume_len);
  if (progress) progress("files", record_count, record_count, 0);
  return MftScan{std::move(v.entries), v.damaged};
}

}  // namespace dm
