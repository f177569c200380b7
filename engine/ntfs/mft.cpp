#include "mft.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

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

// A corrupt $MFT size must not turn into hours of zeros: the stream is cut to what its runs
// can hold and to the volume itself.
std::vector<NtfsAttribute> clamped_mft_attrs(const NtfsVolume& volume, uint64_t& size) {
  std::vector<NtfsAttribute> attrs = volume.mft_attrs();
  size = attribute_stream_size(attrs);
  if (attrs.empty()) return attrs;
  if (auto* nr = std::get_if<NonResidentContent>(&attrs.front().content)) {
    uint64_t covered = 0;
    for (const DataRun& r : collect_nonresident_runs(attrs))
      covered = saturating_add(covered, checked_mul(r.clusters, volume.boot().cluster_size).value_or(UINT64_MAX));
    size = std::min({size, covered, volume.window().length()});
    nr->data_size = size;
    nr->initialized_size = std::min(nr->initialized_size, size);
  }
  return attrs;
}

}  // namespace

MftEntry& MftMap::operator[](uint64_t record) {
  if (sorted_.empty() || record > sorted_.back().record) {
    MftEntry e;
    if (auto it = pending_.find(record); it != pending_.end()) {
      e = std::move(it->second);
      pending_.erase(it);
    }
    e.record = record;
    sorted_.push_back(std::move(e));
    return sorted_.back();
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
  // The records are distinct and ascending, so a record lies at most (record - first) places
  // in; with no gaps before it, exactly there, which is the common case.
  auto end = sorted_.end();
  if (!sorted_.empty() && record >= sorted_.front().record) {
    const uint64_t most = record - sorted_.front().record;
    if (most < sorted_.size()) {
      const MftEntry& guess = sorted_[static_cast<size_t>(most)];
      if (guess.record == record) return &guess;
      end = sorted_.begin() + static_cast<std::ptrdiff_t>(most);
    }
  }
  auto it = std::lower_bound(sorted_.begin(), end, record,
                             [](const MftEntry& e, uint64_t r) { return e.record < r; });
  if (it != end && it->record == record) return &*it;
  auto p = pending_.find(record);
  return p != pending_.end() ? &p->second : nullptr;
}

MftEntry MftMap::take_front() {
  finish();
  MftEntry e = std::move(sorted_.front());
  sorted_.pop_front();
  return e;
}

void MftMap::finish() {
  if (pending_.empty()) return;
  std::deque<MftEntry> merged;
  auto s = sorted_.begin();
  for (auto& [r, e] : pending_) {
    for (; s != sorted_.end() && s->record < r; ++s) merged.push_back(std::move(*s));
    merged.push_back(std::move(e));
  }
  for (; s != sorted_.end(); ++s) merged.push_back(std::move(*s));
  sorted_ = std::move(merged);
  pending_.clear();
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

void feed_zero_records(MftChunker& c, uint64_t n) {
  std::vector<uint8_t> zeros(static_cast<size_t>(std::min(n, kMaxPiece)));
  while (n > 0) {
    const uint64_t piece = std::min<uint64_t>(n, zeros.size());
    feed_mft_bytes(c, Bytes(zeros.data(), static_cast<size_t>(piece)));
    n -= piece;
  }
}

void visit_mft_record(MftVisitor& v, uint64_t r, std::span<uint8_t> rec) {
  if (r % kProgressStride == 0 && v.progress) v.progress("files", r, v.record_count, 0);
  Bytes b(rec.data(), rec.size());
  if (rec.size() >= 4 && le32(b, 0) == 0) return;
  if (rec.size() < 40 || !apply_fixup(rec)) {
    ++v.damaged;
    return;
  }
  const uint16_t flags = le16(b, 22);
  const uint64_t base = le64(b, 32) & 0xFFFFFFFFFFFFull;
  if (base != 0 && !(flags & 1)) return;
  const uint64_t key = base != 0 ? base : r;
  MftEntry& e = v.entries[key];
  if (base == 0) {
    e.in_use = flags & 1;
    e.is_dir = flags & 2;
    e.sequence = le16(b, 16);
  }
  for_each_attribute(b, [&](const AttributeView& a) {
    if (a.type_code == kAttrStandardInformation && a.resident && a.value.size() >= 16) {
      e.mtime = le64(a.value, 8);
    } else if (a.type_code == kAttrFileName && a.resident && a.value.size() >= 66 &&
               a.value.size() >= 66 + 2 * static_cast<size_t>(a.value[64])) {
      const uint8_t ns = a.value[65];
      if (!e.name || namespace_rank(ns) < namespace_rank(e.name_namespace)) {
        e.name = decode_utf16_name(a.value.subspan(66, 2 * static_cast<size_t>(a.value[64])));
        e.name_namespace = ns;
        e.parent = le64(a.value, 0) & 0xFFFFFFFFFFFFull;
        e.parent_sequence = le16(a.value, 6);
      }
    } else if (a.type_code == kAttrData && a.name_utf16.empty()) {
      e.data_attrs.push_back(materialize_attribute(a));
    }
  });
}

IoResult<MftScan> read_mft_entries(const NtfsVolume& volume, const ProgressFn& progress) {
  uint64_t size = 0;
  const std::vector<NtfsAttribute> attrs = clamped_mft_attrs(volume, size);
  const uint64_t record_size = volume.boot().record_size;
  const uint64_t record_count = size / record_size;
  MftChunker chunker(record_size, record_count, progress);
  if (auto r = stream_attribute_data(volume.window(), volume.boot().cluster_size, attrs, chunker, kMftPiece); !r)
    return std::unexpected(r.error());
  MftVisitor& v = chunker.visitor();
  v.entries.finish();
  for (MftEntry& e : v.entries) sort_attributes_by_vcn(e.data_attrs);
  if (progress) progress("files", record_count, record_count, 0);
  return MftScan{std::move(v.entries), v.damaged};
}

}  // namespace dm
