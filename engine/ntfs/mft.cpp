#include "mft.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "attributes.hpp"
#include "mft_batches.hpp"
#include "mft_layout.hpp"
#include "run_list.hpp"
#include "stream.hpp"

namespace dm {
namespace {

// The records are cut from pieces read into one reused buffer. A small one touches little fresh
// memory (a first touch of a page costs a fault), and the chunker is indifferent to the size.
constexpr uint64_t kMftPiece = 256ull << 10;

}  // namespace

IoResult<MftScan> read_mft_entries(const NtfsVolume& volume, const ProgressFn& progress) {
  // The calling thread reads and folds; the others read facts.
  MftReadOptions options;
  options.workers = listing_workers();
  return read_mft_entries(volume, progress, options);
}

IoResult<MftScan> read_mft_entries(const NtfsVolume& volume, const ProgressFn& progress, MftReadOptions options) {
  uint64_t size = 0;
  const uint64_t cluster_size = volume.boot().cluster_size;
  const std::vector<NtfsAttribute> attrs =
      clamped_mft_attrs(volume.mft_attrs(), cluster_size, volume.window().length(), size);
  const uint64_t record_size = volume.boot().record_size;
  const uint64_t record_count = size / record_size;
  MftChunker chunker(record_size, record_count, progress);
  MftVisitor& v = chunker.visitor();
  // A small $MFT is not worth the threads. The records are read straight into the batches, on
  // this thread: a device source is not read from two threads at once.
  const std::optional<PlainMftLayout> layout = plain_mft_layout(attrs, cluster_size, volume.window().length());
  // Resident values are left where they lie only where they can be read back exactly as the
  // records stream now.
  v.values_in_place = layout.has_value();
  if (layout && options.workers > 0 && record_count >= 4 * uint64_t{options.batch_records}) {
    RecordBatches batches(v, static_cast<size_t>(record_size), options);
    // Copying a million records out of the page cache took a sixth of this thread's time.
    const bool workers_read = volume.window().concurrent_reads();
    for (uint64_t r = 0; r < record_count;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(batches.batch_records(), record_count - r));
      const std::span<uint8_t> buffer = batches.next(r, n);
      if (workers_read)
        batches.read_in_worker(volume.window(), *layout, r * record_size);
      else if (auto st = read_mft_bytes(volume.window(), *layout, r * record_size, buffer); !st)
        return std::unexpected(st.error());
      batches.submit();
      if (!batches.read_status()) return std::unexpected(batches.read_status().error());
      r += n;
    }
    batches.finish();
    if (!batches.read_status()) return std::unexpected(batches.read_status().error());
    v.entries.finish();
    std::vector<uint64_t>& touched = batches.touched();
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (uint64_t r : touched)
      if (MftEntry* e = v.entries.find(r)) sort_by_vcn(*e, v.entries.bytes);
  } else if (auto r = stream_attribute_data(volume.window(), cluster_size, attrs, chunker, kMftPiece);
             !r) {
    return std::unexpected(r.error());
  } else {
    v.entries.finish();
    for (MftEntry& e : v.entries) sort_by_vcn(e, v.entries.bytes);
  }
  LostRecords lost;
  if (layout && volume.window().has_unread())
    lost = name_lost_records(volume.window(), volume.boot(), *layout,
                             unread_records(volume.window(), *layout, record_size, record_count), v.entries);
  const uint64_t volume_len = volume.window().length();
  for (MftEntry& e : v.entries)
    e.data_cut = bound_stream_size(e.data, v.entries.bytes, cluster_size, volume_len);
  if (progress) progress("files", record_count, record_count, 0);
  return MftScan{std::move(v.entries), v.damaged + lost.newly_damaged, std::move(lost.files)};
}

}  // namespace dm
