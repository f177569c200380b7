#include "mft.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "../work_pool.hpp"
#include "attributes.hpp"
#include "fixup.hpp"
#include "run_list.hpp"
#include "stream.hpp"

namespace dm {
namespace {

constexpr uint64_t kProgressStride = 50'000;
// The records are cut from pieces read into one reused buffer. A small one touches little fresh
// memory (a first touch of a page costs a fault), and the chunker is indifferent to the size.
constexpr uint64_t kMftPiece = 256ull << 10;
// The records of one batch for the worker threads.
constexpr size_t kBatchBytes = 128 << 10;

// Lower is better: a Win32 name is what the user sees, a DOS 8.3 alias the last resort.
int namespace_rank(uint8_t ns) {
  switch (ns) {
    case 1:
    case 3: return 0;
    case 0: return 1;
    case 2: return 2;
    default: return 3;
  }
}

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

MftEntry& MftMap::operator[](uint64_t record) {
  if (held_ == 0 || record > blocks_.back().back().record) {
    MftEntry e;
    if (auto it = pending_.find(record); it != pending_.end()) {
      e = std::move(it->second);
      pending_.erase(it);
    }
    e.record = record;
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
      blocks_.emplace_back();
      blocks_.back().reserve(kBlockEntries);
    }
    blocks_.back().push_back(std::move(e));
    ++held_;
    return blocks_.back().back();
  }
  if (MftEntry* e = find(record)) return *e;
  MftEntry& e = pending_[record];
  e.record = record;
  return e;
}

MftEntry* MftMap::find(uint64_t record) {
  return const_cast<MftEntry*>(std::as_const(*this).find(record));
}

const MftEntry* MftMap::find(uint64_t record) const {
  if (held_ != 0) {
    // The block whose first record is the last one not above record (a taken entry keeps its
    // record number, so the first block still sorts by its first).
    auto b = std::upper_bound(blocks_.begin(), blocks_.end(), record,
                              [](uint64_t r, const Block& blk) { return r < blk.front().record; });
    if (b != blocks_.begin()) {
      --b;
      const size_t from = b == blocks_.begin() ? taken_ : 0;
      // The records are distinct and ascending, so a record lies at most (record - first)
      // places in; with no gaps before it, exactly there, which is the common case.
      const uint64_t most = record - b->front().record;
      if (most < b->size() && most >= from && (*b)[static_cast<size_t>(most)].record == record)
        return &(*b)[static_cast<size_t>(most)];
      auto it = std::lower_bound(b->begin() + static_cast<std::ptrdiff_t>(from), b->end(), record,
                                 [](const MftEntry& e, uint64_t r) { return e.record < r; });
      if (it != b->end() && it->record == record) return &*it;
    }
  }
  auto p = pending_.find(record);
  return p != pending_.end() ? &p->second : nullptr;
}

MftEntry MftMap::take_front() {
  finish();
  Block& b = blocks_.front();
  MftEntry e = std::move(b[taken_]);
  --held_;
  if (++taken_ == b.size()) {
    blocks_.pop_front();
    taken_ = 0;
  }
  return e;
}

bool MftMap::can_adopt(const std::vector<MftEntry>& block) const {
  return pending_.empty() && (held_ == 0 || block.empty() || block.front().record > blocks_.back().back().record);
}

void MftMap::adopt(std::vector<MftEntry>&& block) {
  if (block.empty()) return;
  held_ += block.size();
  blocks_.push_back(std::move(block));
}

void MftMap::finish() {
  if (pending_.empty()) return;
  std::deque<Block> merged;
  auto put = [&](MftEntry&& e) {
    if (merged.empty() || merged.back().size() == kBlockEntries) {
      merged.emplace_back();
      merged.back().reserve(kBlockEntries);
    }
    merged.back().push_back(std::move(e));
  };
  auto p = pending_.begin();
  for (MftEntry& e : *this) {
    for (; p != pending_.end() && p->first < e.record; ++p) put(std::move(p->second));
    put(std::move(e));
  }
  for (; p != pending_.end(); ++p) put(std::move(p->second));
  held_ += pending_.size();
  pending_.clear();
  blocks_ = std::move(merged);
  taken_ = 0;
}

MftChunker::MftChunker(uint64_t record_size, uint64_t record_count, ProgressFn progress)
    : record_size_(record_size) {
  visitor_.progress = std::move(progress);
  visitor_.record_count = record_count;
  scratch_.resize(static_cast<size_t>(record_size));
}

IoStatus MftChunker::write(Bytes piece) {
  feed_mft_bytes(*this, piece);
  return {};
}

void feed_mft_bytes(MftChunker& c, Bytes bytes) {
  const size_t rs = static_cast<size_t>(c.record_size_);
  auto visit = [&](Bytes rec) {
    if (c.next_record_ < c.visitor_.record_count) {
      std::memcpy(c.scratch_.data(), rec.data(), rs);
      visit_mft_record(c.visitor_, c.next_record_, c.scratch_);
    }
    ++c.next_record_;
  };
  if (!c.pending_.empty()) {
    const size_t take = std::min(rs - c.pending_.size(), bytes.size());
    c.pending_.insert(c.pending_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bytes = bytes.subspan(take);
    if (c.pending_.size() < rs) return;
    visit(c.pending_);
    c.pending_.clear();
  }
  while (bytes.size() >= rs) {
    if (c.next_record_ >= c.visitor_.record_count) return;
    visit(bytes.first(rs));
    bytes = bytes.subspan(rs);
  }
  if (c.next_record_ < c.visitor_.record_count) c.pending_.assign(bytes.begin(), bytes.end());
}

namespace {

// What one file record says on its own. Visiting a record is reading its facts (which needs
// nothing but its bytes, so records can be read side by side) and then folding them into the
// map in record order (which gives the same map as one record after the other).
struct MftRecordFacts {
  enum class Kind : uint8_t { Unused, Damaged, Ignored, Base, Extension };
  Kind kind = Kind::Unused;
  uint64_t key = 0;  // the base record
  uint16_t sequence = 0;
  bool in_use = false;
  bool is_dir = false;
  std::optional<uint64_t> mtime;  // from the record's last $STANDARD_INFORMATION
  // The record's first $FILE_NAME of its best namespace, which alone can replace a name.
  std::optional<std::string> name;
  uint8_t name_namespace = 0;
  uint64_t parent = 0;
  uint16_t parent_sequence = 0;
  std::vector<NtfsAttribute> data_attrs;
};

// Applies the fixup to bytes in place.
MftRecordFacts read_mft_record(std::span<uint8_t> rec) {
  using Kind = MftRecordFacts::Kind;
  MftRecordFacts f;
  Bytes b(rec.data(), rec.size());
  if (rec.size() >= 4 && le32(b, 0) == 0) return f;
  if (rec.size() < 40 || !apply_fixup(rec)) {
    f.kind = Kind::Damaged;
    return f;
  }
  const uint16_t flags = le16(b, 22);
  const uint64_t base = le64(b, 32) & 0xFFFFFFFFFFFFull;
  if (base != 0 && !(flags & 1)) {
    f.kind = Kind::Ignored;
    return f;
  }
  f.kind = base != 0 ? Kind::Extension : Kind::Base;
  f.key = base;
  if (base == 0) {
    f.in_use = flags & 1;
    f.is_dir = flags & 2;
    f.sequence = le16(b, 16);
  }
  for_each_attribute(b, [&](const AttributeView& a) {
    if (a.type_code == kAttrStandardInformation && a.resident && a.value.size() >= 16) {
      f.mtime = le64(a.value, 8);
    } else if (a.type_code == kAttrFileName && a.resident && a.value.size() >= 66 &&
               a.value.size() >= 66 + 2 * static_cast<size_t>(a.value[64])) {
      const uint8_t ns = a.value[65];
      if (!f.name || namespace_rank(ns) < namespace_rank(f.name_namespace)) {
        f.name = decode_utf16_name(a.value.subspan(66, 2 * static_cast<size_t>(a.value[64])));
        f.name_namespace = ns;
        f.parent = le64(a.value, 0) & 0xFFFFFFFFFFFFull;
        f.parent_sequence = le16(a.value, 6);
      }
    } else if (a.type_code == kAttrData && a.name_utf16.empty()) {
      f.data_attrs.push_back(materialize_attribute(a));
    }
  });
  return f;
}

void report_record(const MftVisitor& v, uint64_t r) {
  if (r % kProgressStride == 0 && v.progress) v.progress("files", r, v.record_count, 0);
}

// Applies a base or extension record's facts to the entry of its base record, its name and
// data stored in arena.
void merge_facts(MftEntry& e, MftRecordFacts&& f, ByteArena& arena) {
  if (f.kind == MftRecordFacts::Kind::Base) {
    e.in_use = f.in_use;
    e.is_dir = f.is_dir;
    e.sequence = f.sequence;
  }
  if (f.mtime) e.mtime = *f.mtime;
  // The record's own best name replaces the entry's only when it is better, as each of its
  // names in turn would.
  if (f.name && (!e.name || namespace_rank(f.name_namespace) < namespace_rank(e.name_namespace))) {
    e.name = arena.store(*f.name);
    e.name_namespace = f.name_namespace;
    e.parent = f.parent;
    e.parent_sequence = f.parent_sequence;
  }
  if (f.data_attrs.empty()) return;
  if (e.data.empty()) {
    e.data = pack_attributes(f.data_attrs, arena);
  } else {  // a file in several records: rare enough to unpack
    std::vector<NtfsAttribute> attrs = unpack_attributes(e.data);
    for (NtfsAttribute& a : f.data_attrs) attrs.push_back(std::move(a));
    e.data = pack_attributes(attrs, arena);
  }
}

// The attributes of an entry whose records arrived in any order, in ascending start VCN.
void sort_by_vcn(MftEntry& e, ByteArena& arena) {
  if (packed_attribute_count(e.data) < 2) return;
  std::vector<NtfsAttribute> attrs = unpack_attributes(e.data);
  sort_attributes_by_vcn(attrs);
  e.data = pack_attributes(attrs, arena);
}

void fold_facts(MftVisitor& v, uint64_t r, MftRecordFacts&& f) {
  using Kind = MftRecordFacts::Kind;
  if (f.kind == Kind::Damaged) ++v.damaged;
  if (f.kind != Kind::Base && f.kind != Kind::Extension) return;
  merge_facts(v.entries[f.kind == Kind::Base ? r : f.key], std::move(f), v.entries.bytes);
}

void fold_mft_record(MftVisitor& v, uint64_t r, MftRecordFacts&& f) {
  report_record(v, r);
  fold_facts(v, r, std::move(f));
}

}  // namespace

void visit_mft_record(MftVisitor& v, uint64_t r, std::span<uint8_t> rec) {
  fold_mft_record(v, r, read_mft_record(rec));
}

namespace {

// Records go to worker threads in batches of consecutive records, which read their facts and
// build the entries of their base records; the calling thread keeps reading the $MFT and folds
// each batch, oldest first, once its worker is done. A few
// batches are in flight at a time, their buffers reused, so the memory stays small.
class RecordBatches {
 public:
  RecordBatches(MftVisitor& visitor, size_t record_size, MftReadOptions options)
      : visitor_(visitor),
        record_size_(record_size),
        batch_records_(std::clamp<size_t>(options.batch_records, 1, std::max<size_t>(kBatchBytes / record_size, 1))),
        ring_(size_t{options.workers} + 2),
        pool_(options.workers, WorkPool::Order::Oldest) {
    for (Batch& b : ring_) {
      b.bytes = std::make_unique_for_overwrite<uint8_t[]>(record_size_ * batch_records_);
      b.record_size = record_size_;
    }
  }

  // The buffer for records first to first + count - 1 (count at most batch_records()), which
  // the caller fills and then submits.
  std::span<uint8_t> next(uint64_t first, size_t count) {
    Batch& b = ring_[filling_];
    b.first = first;
    b.count = count;
    // Allocated here, filled by the worker: the entries' memory belongs to this thread's heap,
    // where the listing reuses it once the map is consumed, while the worker pays for the
    // first touch of its pages.
    b.entries.reserve(count);
    return {b.bytes.get(), count * record_size_};
  }

  // Records whose entries changed after their worker built them, for the attribute sort.
  std::vector<uint64_t>& touched() { return touched_; }

  size_t batch_records() const { return batch_records_; }

  void submit() {
    pool_.submit(ring_[filling_]);
    filling_ = (filling_ + 1) % ring_.size();
    if (filling_ == folding_) fold_oldest();  // the ring is full: its oldest batch is the next to fill
  }

  // Folds every submitted batch.
  void finish() {
    while (folding_ != filling_) fold_oldest();
  }

 private:
  struct Batch final : WorkPool::Job {
    std::unique_ptr<uint8_t[]> bytes;
    size_t record_size = 0;
    uint64_t first = 0;
    size_t count = 0;
    std::vector<MftRecordFacts> facts;
    // The entries of the batch's base records, in record order, built as the fold would build
    // them on an empty entry from their facts (which keep what they held).
    std::vector<MftEntry> entries;
    ByteArena bytes_held;  // the entries' names and data until they are folded

    void run() override {
      facts.resize(count);
      for (size_t i = 0; i < count; ++i) {
        MftRecordFacts& f = facts[i];
        f = read_mft_record(std::span<uint8_t>(bytes.get() + i * record_size, record_size));
        if (f.kind != MftRecordFacts::Kind::Base) continue;
        MftEntry& e = entries.emplace_back();
        e.record = first + i;
        sort_attributes_by_vcn(f.data_attrs);
        merge_facts(e, std::move(f), bytes_held);
      }
    }
  };

  void fold_oldest() {
    Batch& b = ring_[folding_];
    pool_.finish(b);
    fold(b);
    b.facts.clear();
    b.entries.clear();
    b.bytes_held.reuse();
    b.count = 0;
    folding_ = (folding_ + 1) % ring_.size();
  }

  // Folds a batch's records in record order. Its entries are adopted as they are when nothing
  // else in the batch or the map can touch them first: no entry waits out of order and no
  // extension record of the batch belongs to a record at or above the run's first. Otherwise
  // each record is folded from its facts, exactly as one thread would.
  void fold(Batch& b) {
    using Kind = MftRecordFacts::Kind;
    const uint64_t low = b.entries.empty() ? UINT64_MAX : b.entries.front().record;
    bool whole = visitor_.entries.can_adopt(b.entries);
    for (size_t i = 0; whole && i < b.count; ++i)
      whole = b.facts[i].kind != Kind::Extension || b.facts[i].key < low;
    if (whole) {
      ByteArena& bytes = visitor_.entries.bytes;
      for (MftEntry& e : b.entries) {
        if (e.name) e.name = bytes.store(*e.name);
        const Bytes data = bytes.store(e.data.bytes());
        e.data = {data.data(), e.data.size};
      }
      visitor_.entries.adopt(std::move(b.entries));
    }
    for (size_t i = 0; i < b.count; ++i) {
      const uint64_t r = b.first + i;
      MftRecordFacts& f = b.facts[i];
      report_record(visitor_, r);
      if (f.kind == Kind::Base && whole) continue;
      if (f.kind == Kind::Base || f.kind == Kind::Extension) touched_.push_back(f.kind == Kind::Base ? r : f.key);
      fold_facts(visitor_, r, std::move(f));
    }
  }

  MftVisitor& visitor_;
  const size_t record_size_;
  const size_t batch_records_;
  std::vector<Batch> ring_;
  size_t filling_ = 0;  // the batch being filled
  size_t folding_ = 0;  // the oldest batch not yet folded
  std::vector<uint64_t> touched_;
  WorkPool pool_;  // after ring_: its workers stop before the batches go
};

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
