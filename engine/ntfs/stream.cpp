/*
 * Delivers an NTFS stream's bytes to a sink, and cuts stream sizes that their runs cannot hold.
 * stream_attribute_data chooses the path. A resident value is written as it stands. A compressed
 * stream goes one unit at a time through ClusterCursor, read_run_list and LZNT1. Any other stream
 * is read run by run in pieces by stream_plain. Both streaming paths pad with zeros up to the
 * stated size. The bound_stream_size overloads add up sparse and allocated run bytes in RunBytes
 * and lower the data size, and the initialized size with it, when the sizes exceed that limit.
 */
#include "stream.hpp"

#include <algorithm>

#include "lznt1.hpp"
#include "run_list.hpp"

namespace dm {
namespace {

// Hands out the clusters of a run list one by one, up to a budget.
class ClusterCursor {
 public:
  // Holds a reference to runs, which must outlive the cursor; the budget limits the total number
  // of clusters handed out.
  ClusterCursor(const std::vector<DataRun>& runs, uint64_t budget) : runs_(runs), budget_(budget) {}

  bool next(ClusterRef& ref) {
    while (budget_ > 0 && run_ < runs_.size()) {
      const DataRun& r = runs_[run_];
      // Runs that are used up, or that have no clusters, are passed over here, so a run of zero
      // clusters yields nothing.
      if (in_run_ >= r.clusters) {
        ++run_;
        in_run_ = 0;
        continue;
      }
      ref.allocated = r.kind == 1 ? 1 : 0;
      ref.lcn = 0;
      if (r.kind == 1) {
        // A cluster number that overflows is handed out as unallocated, so it reads as zeros.
        if (auto l = checked_add(r.lcn, in_run_)) ref.lcn = *l;
        else ref.allocated = 0;
      }
      ++in_run_;
      --budget_;
      return true;
    }
    return false;
  }

 private:
  const std::vector<DataRun>& runs_;
  uint64_t budget_;
  size_t run_ = 0;
  uint64_t in_run_ = 0;
};

IoStatus stream_compressed(const Source& window, uint64_t cluster_size, const std::vector<DataRun>& runs,
                           uint64_t size, uint64_t unit_clusters, DataSink& sink) {
  // The only caller has already checked this product against kMaxCompressionUnitBytes.
  const uint64_t unit_bytes = unit_clusters * cluster_size;
  // The budget is the size in clusters, rounded up: 10000 bytes with 4096-byte clusters gives 3.
  ClusterCursor cursor(runs, size / cluster_size + (size % cluster_size ? 1 : 0));
  uint64_t delivered = 0;
  std::vector<ClusterRef> refs;
  std::vector<uint8_t> raw;
  while (delivered < size) {
    refs.clear();
    ClusterRef ref;
    while (refs.size() < unit_clusters && cursor.next(ref)) refs.push_back(ref);
    // When the runs end before the size, the rest is padded with zeros after the loop.
    if (refs.empty()) break;
    raw.clear();
    if (auto r = read_run_list(window, cluster_size, refs, raw); !r) return r;
    const uint64_t want = std::min(size - delivered, unit_bytes);
    const auto allocated = static_cast<uint64_t>(
        std::count_if(refs.begin(), refs.end(), [](const ClusterRef& c) { return c.allocated != 0; }));
    std::vector<uint8_t> piece;
    // A unit with every cluster allocated is stored uncompressed. A unit with only some clusters
    // allocated holds LZNT1 data, decompressed to want bytes. A unit with none allocated is
    // sparse, stays empty and becomes zeros at the resize.
    if (allocated == unit_clusters) piece = std::move(raw);
    else if (allocated != 0) piece = lznt1_decompress(raw, want);
    // Pads a short decompression or a sparse unit, and trims an uncompressed unit that reaches
    // past the size.
    piece.resize(static_cast<size_t>(want), 0);
    if (auto r = sink.write(piece); !r) return r;
    // Gives the moved buffer back to raw, so the next unit reuses its capacity.
    if (allocated == unit_clusters) raw = std::move(piece);
    delivered += want;
  }
  return feed_zero_chunks(size - delivered, sink);
}

IoStatus stream_plain(const Source& window, uint64_t cluster_size, const std::vector<DataRun>& runs, uint64_t size,
                      uint64_t init, uint64_t max_piece, DataSink& sink) {
  // Bytes from valid onward are delivered as zeros and not read.
  const uint64_t valid = std::min(size, init);
  uint64_t delivered = 0;
  std::vector<uint8_t> buf;
  for (const DataRun& r : runs) {
    if (delivered >= size) break;
    // A run length that overflows saturates; the loop still stops at size.
    const uint64_t run_bytes = checked_mul(r.clusters, cluster_size).value_or(UINT64_MAX);
    const std::optional<uint64_t> base = r.kind == 1 ? checked_mul(r.lcn, cluster_size) : std::nullopt;
    uint64_t progress = 0;
    while (progress < run_bytes && delivered < size) {
      // Each piece stays inside the run, inside the stream and within max_piece.
      const uint64_t piece = std::min({run_bytes - progress, size - delivered, max_piece});
      if (buf.size() < piece) buf.resize(static_cast<size_t>(piece));
      std::span<uint8_t> out(buf.data(), static_cast<size_t>(piece));
      std::optional<uint64_t> pos = base ? checked_add(*base, progress) : std::nullopt;
      // Sparse runs, positions that overflow and pieces that lie wholly past the initialized size
      // are written as zeros.
      if (!pos || delivered >= valid) {
        std::fill(out.begin(), out.end(), 0);
      } else {
        if (auto rd = window.read_exact_at(*pos, out); !rd) return rd;
        // A piece that straddles the initialized size keeps the bytes read up to valid and is
        // zeroed after it.
        if (delivered + piece > valid)
          std::fill(out.begin() + static_cast<std::ptrdiff_t>(valid - delivered), out.end(), 0);
      }
      if (auto w = sink.write(out); !w) return w;
      progress += piece;
      delivered += piece;
    }
  }
  // Covers runs that end before the stream's size.
  return feed_zero_chunks(size - delivered, sink);
}

// Bytes of sparse and of allocated runs, each sum saturating.
struct RunBytes {
  uint64_t sparse = 0;
  uint64_t allocated = 0;

  void add(const DataRun& r, uint64_t cluster_size) {
    // The sums are kept apart because only the allocated bytes are capped by the volume's length.
    uint64_t& sum = r.kind == 1 ? allocated : sparse;
    sum = saturating_add(sum, checked_mul(r.clusters, cluster_size).value_or(UINT64_MAX));
  }
};

}  // namespace

bool bound_stream_size(std::vector<NtfsAttribute>& attrs, uint64_t cluster_size, uint64_t volume_len) {
  if (attrs.empty()) return false;
  auto* nr = std::get_if<NonResidentContent>(&attrs.front().content);
  if (!nr || nr->data_size == 0) return false;
  RunBytes held;
  // One attribute starting at VCN 0 is the common case; its runs are the stream's as they stand.
  if (attrs.size() == 1 && nr->start_vcn == 0) {
    for (const DataRun& r : nr->runs) held.add(r, cluster_size);
  } else {
    for (const DataRun& r : collect_nonresident_runs(attrs)) held.add(r, cluster_size);
  }
  // E.g. 8 MiB of sparse runs and 100 MiB of allocated runs on a 64 MiB volume give a limit of 72
  // MiB; a data size above that is cut to 72 MiB.
  const uint64_t limit = saturating_add(held.sparse, std::min(held.allocated, volume_len));
  if (nr->data_size <= limit) return false;
  nr->data_size = limit;
  // The initialized size must not end past the new data size.
  nr->initialized_size = std::min(nr->initialized_size, limit);
  return true;
}

bool bound_stream_size(PackedData& data, ByteArena& arena, uint64_t cluster_size, uint64_t volume_len) {
  const PackedStreamHead head = packed_stream_head(data);
  // Resident or empty data has no runs to bound.
  if (head.resident || head.size == 0) return false;
  if (head.single_from_zero) {  // nearly every file: its runs are walked where they lie
    RunBytes held;
    for_each_packed_run(data, [&](const DataRun& r) { held.add(r, cluster_size); });
    // When the size fits, this path returns without unpacking. Otherwise, and for data with
    // several parts, the attributes are unpacked and bound by the vector overload.
    if (head.size <= saturating_add(held.sparse, std::min(held.allocated, volume_len))) return false;
  }
  std::vector<NtfsAttribute> attrs = unpack_attributes(data);
  if (!bound_stream_size(attrs, cluster_size, volume_len)) return false;
  // Repacking writes new bytes into arena, and data then refers to them.
  data = pack_attributes(attrs, arena);
  return true;
}

IoStatus stream_attribute_data(const Source& window, uint64_t cluster_size, const std::vector<NtfsAttribute>& attrs,
                               DataSink& sink, uint64_t max_piece) {
  if (attrs.empty()) return {};
  // A max_piece of zero means the default, kMaxPiece.
  if (max_piece == 0) max_piece = kMaxPiece;
  const NtfsAttribute& first = attrs.front();
  if (const auto* r = first.resident()) {
    // Only the volume knows where its $MFT lies (NtfsVolume::read_entry_data).
    if (r->place) return io_fail(IoKind::InvalidData, "a resident value left in its MFT record");
    // An empty file delivers nothing: no sink should have to handle a piece of no bytes.
    if (r->value.empty()) return {};
    return sink.write(r->value);
  }
  // Without a cluster size no run can be placed, so nothing is delivered.
  if (cluster_size == 0) return {};
  const auto* nr = first.non_resident();
  // The runs come from all parts, but the compression flag, the unit and the sizes come from the
  // first part only.
  const std::vector<DataRun> runs = collect_nonresident_runs(attrs);
  const uint64_t u = nr->compression_unit;
  // E.g. u = 4 with 4096-byte clusters gives 16-cluster units of 64 KiB; an exponent outside 1 to
  // 15, or a unit over 1 MiB, falls through to the plain path.
  if ((first.flags & kAttrFlagCompressed) && u >= 1 && u <= 15) {
    const uint64_t unit_clusters = uint64_t{1} << u;
    auto unit_bytes = checked_mul(unit_clusters, cluster_size);
    if (unit_bytes && *unit_bytes <= kMaxCompressionUnitBytes)
      return stream_compressed(window, cluster_size, runs, nr->data_size, unit_clusters, sink);
  }
  return stream_plain(window, cluster_size, runs, nr->data_size, nr->initialized_size, max_piece, sink);
}

}  // namespace dm
