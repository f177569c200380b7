// Streaming the $MFT: every file record is visited once and folded into one entry per base
// record (names, parent, times, data attributes).
#pragma once

#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "../bytes.hpp"
#include "../io_error.hpp"
#include "../packed_data.hpp"
#include "../progress.hpp"
#include "../source.hpp"
#include "attribute.hpp"
#include "lost_records.hpp"
#include "mft_map.hpp"
#include "volume.hpp"

namespace dm {

// What the records of one volume said, and how many failed their checks.
struct MftVisitor {
  ProgressFn progress;
  uint64_t record_count = 0;
  MftMap entries;
  uint64_t damaged = 0;
  // Whether the records' resident data values are left in the $MFT (MftValuePlace) rather than
  // copied: only where the volume reads its records back exactly as they streamed.
  bool values_in_place = false;
};

// Cuts the $MFT stream into records; records from record_count on are ignored.
class MftChunker final : public DataSink {
 public:
  MftChunker(uint64_t record_size, uint64_t record_count, ProgressFn progress);
  IoStatus write(Bytes piece) override;
  MftVisitor& visitor() { return visitor_; }

 private:
  friend void feed_mft_bytes(MftChunker&, Bytes);
  std::vector<uint8_t> pending_;
  uint64_t record_size_;
  uint64_t next_record_ = 0;
  std::vector<uint8_t> scratch_;
  MftVisitor visitor_;
};

void feed_mft_bytes(MftChunker& chunker, Bytes bytes);
void visit_mft_record(MftVisitor& visitor, uint64_t record, std::span<uint8_t> bytes);

struct MftScan {
  MftMap entries;
  uint64_t damaged = 0;
  // Files whose records the copy did not read, as their folders' indexes name them; their
  // entries are in the map, without data.
  std::vector<LostRecord> lost;
  // Whether the records' resident data values are left in the $MFT (MftValuePlace) rather than
  // copied: only where the volume reads its records back exactly as they streamed.
  bool values_in_place = false;
};

// Visits every record of the $MFT (its size clamped to the bytes its runs cover inside the
// volume); a read error ends the read with that error. Each entry's data size is cut to what
// the volume can hold (bound_stream_size), and data_cut says where it was. The records' facts are read by worker
// threads in batches while this thread reads on and folds them in order. Where the copy did not
// read some records, the folders' indexes are read for the files they were (see
// name_lost_records), and those count as damaged.
IoResult<MftScan> read_mft_entries(const NtfsVolume& volume, const ProgressFn& progress);

struct MftReadOptions {
  unsigned workers = 0;  // 0 reads every record on the calling thread
  size_t batch_records = 128;  // at most 128 KiB of records
};
IoResult<MftScan> read_mft_entries(const NtfsVolume& volume, const ProgressFn& progress, MftReadOptions options);

}  // namespace dm
