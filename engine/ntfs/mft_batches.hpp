// Reading the $MFT's records on worker threads while the calling thread reads on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "../work_pool.hpp"
#include "mft.hpp"
#include "mft_layout.hpp"
#include "mft_record.hpp"

namespace dm {

// The records of one batch for the worker threads.
inline constexpr size_t kMftBatchBytes = 128 << 10;

// Records go to worker threads in batches of consecutive records, which read their facts and
// build the entries of their base records; the calling thread keeps reading the $MFT (or, from
// an image file, leaves the reading to the workers too) and folds each batch, oldest first,
// once its worker is done. A few batches are in flight at a time, their buffers reused, so the
// memory stays small.
class RecordBatches {
 public:
  RecordBatches(MftVisitor& visitor, size_t record_size, MftReadOptions options)
      : visitor_(visitor),
        record_size_(record_size),
        batch_records_(std::clamp<size_t>(options.batch_records, 1, std::max<size_t>(kMftBatchBytes / record_size, 1))),
        ring_(size_t{options.workers} + 2),
        pool_(options.workers, WorkPool::Order::Oldest) {
    for (Batch& b : ring_) {
      b.bytes = std::make_unique_for_overwrite<uint8_t[]>(record_size_ * batch_records_);
      b.record_size = record_size_;
    }
  }

  // The buffer for records first to first + count - 1 (count at most batch_records()), which
  // the caller fills and then submits, or has the worker fill with read_in_worker().
  std::span<uint8_t> next(uint64_t first, size_t count) {
    Batch& b = ring_[filling_];
    b.first = first;
    b.count = count;
    b.source = nullptr;
    // Allocated here, filled by the worker: the entries' memory belongs to this thread's heap,
    // where the listing reuses it once the map is consumed, while the worker pays for the
    // first touch of its pages.
    b.entries.reserve(count);
    return {b.bytes.get(), count * record_size_};
  }

  // Has the worker read the batch being filled from source, at from in the $MFT, before it
  // reads its records.
  void read_in_worker(const Source& source, const PlainMftLayout& layout, uint64_t from) {
    Batch& b = ring_[filling_];
    b.source = &source;
    b.layout = &layout;
    b.from = from;
  }

  // The first failed read of a worker among the batches folded so far.
  const IoStatus& read_status() const { return read_status_; }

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
    // Where the worker reads the records from, when it does.
    const Source* source = nullptr;
    const PlainMftLayout* layout = nullptr;
    uint64_t from = 0;
    IoStatus read;

    void run() override {
      if (source) {
        read = read_mft_bytes(*source, *layout, from, {bytes.get(), count * record_size});
        if (!read) return;
      }
      facts.resize(count);
      for (size_t i = 0; i < count; ++i) {
        MftRecordFacts& f = facts[i];
        f = read_mft_record(std::span<uint8_t>(bytes.get() + i * record_size, record_size), first + i);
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
    if (!b.read) {
      if (read_status_) read_status_ = b.read;
      b.read = {};
    } else if (read_status_) {
      fold(b);
    }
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
  IoStatus read_status_;
  WorkPool pool_;  // after ring_: its workers stop before the batches go
};

}  // namespace dm
