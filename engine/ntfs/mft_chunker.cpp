/*
 * Cuts the $MFT stream, arriving in pieces of any size, into records of record_size bytes,
 * carrying a partial record across writes in pending_. Each record below record_count is copied
 * into scratch_ and folded into the visitor's entries; later records are counted but ignored.
 */
#include <cstring>

#include "mft.hpp"
#include "mft_record.hpp"

namespace dm {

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
      // read_mft_record applies the fixup in place, so the record is copied into a writable buffer
      // first.
      std::memcpy(c.scratch_.data(), rec.data(), rs);
      visit_mft_record(c.visitor_, c.next_record_, c.scratch_);
    }
    ++c.next_record_;
  };
  if (!c.pending_.empty()) {
    // Completes the carried record first: with 1024-byte records and 300 bytes pending, up to 724
    // bytes are taken.
    const size_t take = std::min(rs - c.pending_.size(), bytes.size());
    c.pending_.insert(c.pending_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bytes = bytes.subspan(take);
    if (c.pending_.size() < rs) return;
    visit(c.pending_);
    c.pending_.clear();
  }
  while (bytes.size() >= rs) {
    // Past record_count the rest of the stream is dropped and nothing is kept pending.
    if (c.next_record_ >= c.visitor_.record_count) return;
    visit(bytes.first(rs));
    bytes = bytes.subspan(rs);
  }
  if (c.next_record_ < c.visitor_.record_count) c.pending_.assign(bytes.begin(), bytes.end());
}

void visit_mft_record(MftVisitor& v, uint64_t r, std::span<uint8_t> rec) {
  report_record(v, r);
  // With values in place, resident data values keep their record number so they can be read back
  // from the $MFT.
  fold_facts(v, r, read_mft_record(rec, v.values_in_place ? std::optional<uint64_t>(r) : std::nullopt));
}

}  // namespace dm
