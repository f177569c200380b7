#include "lost_records.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "attributes.hpp"
#include "catalog.hpp"
#include "fixup.hpp"
#include "index_entries.hpp"
#include "mft_record.hpp"
#include "stream.hpp"

namespace dm {
namespace {

// An index larger than this is not read for names: it would be a folder of millions of files,
// and the bytes held for its bitmap stay small.
constexpr uint64_t kMaxBitmapBytes = 1u << 20;

int namespace_rank(uint8_t ns) { return ns == 2 ? 1 : 0; }  // a DOS 8.3 alias is the last resort

// The best name found so far for each unread record.
struct Naming {
  std::vector<uint64_t> wanted;  // ascending
  std::vector<std::optional<IndexedName>> names;
  size_t named_well = 0;  // names that no other can better
  // Index bytes still to be read. A sound volume's indexes all fit in it many times over; a
  // damaged one whose folders all claim the same huge index would otherwise be read once per
  // folder.
  uint64_t budget = 0;

  void offer(const IndexedName& n, uint64_t folder, uint16_t folder_sequence) {
    // An entry that says it lies elsewhere is not this folder's to give.
    if (n.parent != folder || n.parent_sequence != folder_sequence) return;
    auto it = std::lower_bound(wanted.begin(), wanted.end(), n.record);
    if (it == wanted.end() || *it != n.record) return;
    std::optional<IndexedName>& slot = names[static_cast<size_t>(it - wanted.begin())];
    if (slot && namespace_rank(slot->name_namespace) <= namespace_rank(n.name_namespace)) return;
    if (namespace_rank(n.name_namespace) == 0) ++named_well;
    slot = n;
  }
  bool done() const { return named_well == wanted.size(); }
};

// Feeds the index blocks of a folder's $INDEX_ALLOCATION to the naming, one block at a time;
// blocks the bitmap marks unused are skipped.
class IndexBlockSink final : public DataSink {
 public:
  IndexBlockSink(uint64_t block_size, const std::vector<uint8_t>* bitmap, Naming& naming, uint64_t folder,
                 uint16_t folder_sequence)
      : block_size_(block_size), bitmap_(bitmap), naming_(naming), folder_(folder), folder_sequence_(folder_sequence) {
    block_.reserve(static_cast<size_t>(block_size));
  }
  IoStatus write(Bytes piece) override {
    if (piece.size() > naming_.budget) {
      naming_.budget = 0;
      return io_fail(IoKind::Cancelled, "the indexes are larger than their volume");
    }
    naming_.budget -= piece.size();
    while (!piece.empty()) {
      const size_t take = static_cast<size_t>(std::min<uint64_t>(block_size_ - block_.size(), piece.size()));
      block_.insert(block_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(take));
      piece = piece.subspan(take);
      if (block_.size() < block_size_) break;
      if (in_use(index_))
        for (const IndexedName& n : index_block_entries(block_)) naming_.offer(n, folder_, folder_sequence_);
      block_.clear();
      ++index_;
      if (naming_.done()) return io_fail(IoKind::Cancelled, "every unread record is named");
    }
    return {};
  }

 private:
  bool in_use(uint64_t k) const {
    if (!bitmap_) return true;
    return k / 8 < bitmap_->size() && ((*bitmap_)[static_cast<size_t>(k / 8)] >> (k % 8)) & 1;
  }
  uint64_t block_size_;
  const std::vector<uint8_t>* bitmap_;
  Naming& naming_;
  uint64_t folder_;
  uint16_t folder_sequence_;
  std::vector<uint8_t> block_;
  uint64_t index_ = 0;
};

bool is_i30(const AttributeView& a) { return decode_utf16_name(a.name_utf16) == "$I30"; }

// Offers the names of one folder's index: its root, then its blocks.
void read_folder_index(const Source& window, const NtfsBoot& boot, std::span<uint8_t> rec, const MftEntry& folder,
                       Naming& naming) {
  Bytes b(rec.data(), rec.size());
  std::optional<uint64_t> block_size;
  std::optional<NtfsAttribute> allocation;
  std::optional<std::vector<uint8_t>> bitmap;
  std::optional<NtfsAttribute> bitmap_stream;
  for_each_attribute(b, [&](const AttributeView& a) {
    if (a.name_utf16.empty() || !is_i30(a)) return;
    if (a.type_code == kAttrIndexRoot && a.resident) {
      block_size = index_block_size(a.value);
      for (const IndexedName& n : index_node_entries(a.value, 16)) naming.offer(n, folder.record, folder.sequence);
    } else if (a.type_code == kAttrIndexAllocation && !a.resident) {
      allocation = materialize_attribute(a);
    } else if (a.type_code == kAttrBitmap) {
      if (a.resident)
        bitmap.emplace(a.value.begin(), a.value.end());
      else
        bitmap_stream = materialize_attribute(a);
    }
  });
  if (naming.done() || !block_size || !allocation) return;
  if (bitmap_stream) {
    std::vector<NtfsAttribute> attrs{std::move(*bitmap_stream)};
    bound_stream_size(attrs, boot.cluster_size, window.length());
    if (attribute_stream_size(attrs) > kMaxBitmapBytes) return;
    std::vector<uint8_t> bits;
    FunctionSink sink([&bits](Bytes piece) -> IoStatus {
      bits.insert(bits.end(), piece.begin(), piece.end());
      return {};
    });
    if (!stream_attribute_data(window, boot.cluster_size, attrs, sink)) return;
    naming.budget -= std::min<uint64_t>(naming.budget, bits.size());
    bitmap = std::move(bits);
  }
  std::vector<NtfsAttribute> attrs{std::move(*allocation)};
  bound_stream_size(attrs, boot.cluster_size, window.length());
  IndexBlockSink sink(*block_size, bitmap ? &*bitmap : nullptr, naming, folder.record, folder.sequence);
  // A failed read leaves the folder's other blocks unread; the names found so far stand.
  (void)stream_attribute_data(window, boot.cluster_size, attrs, sink);
}

}  // namespace

std::vector<uint64_t> unread_records(const Source& window, const PlainMftLayout& layout, uint64_t record_size,
                                     uint64_t record_count) {
  std::vector<uint64_t> out;
  if (!window.has_unread() || record_size == 0) return out;
  for (const MftSegment& s : layout.segments) {
    for (const Extent& x : window.unread_in(s.at, s.len)) {
      // From the stream position of the area's first byte to that of its last.
      const uint64_t first = (s.start + (x.offset - s.at)) / record_size;
      const uint64_t last = (s.start + (x.offset - s.at) + x.len - 1) / record_size;
      for (uint64_t r = first; r <= last && r < record_count; ++r)
        if (out.empty() || out.back() < r) out.push_back(r);
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

LostRecords name_lost_records(const Source& window, const NtfsBoot& boot, const PlainMftLayout& layout,
                              std::vector<uint64_t> unread, MftMap& map) {
  LostRecords out;
  map.finish();
  Naming naming;
  // Only records that gave no file can be lost ones: a record the copy holds whole says more
  // than any index, and the system's own records are never listed.
  for (uint64_t r : unread) {
    const MftEntry* e = map.find(r);
    if (r > kLastSystemRecord && (!e || (!e->in_use && !e->name))) naming.wanted.push_back(r);
  }
  if (naming.wanted.empty()) return out;
  naming.names.resize(naming.wanted.size());
  const uint64_t rs = boot.record_size;
  std::vector<uint8_t> rec(static_cast<size_t>(rs));
  naming.budget = window.length();
  for (const MftEntry& folder : map) {
    if (naming.done() || naming.budget == 0) break;
    if (!folder.in_use || !folder.is_dir) continue;
    const std::optional<uint64_t> from = checked_mul(folder.record, rs);
    if (!from || !read_mft_bytes(window, layout, *from, rec) || !apply_fixup(rec)) continue;
    read_folder_index(window, boot, rec, folder, naming);
  }
  for (size_t i = 0; i < naming.wanted.size(); ++i) {
    if (!naming.names[i]) continue;
    const IndexedName& n = *naming.names[i];
    // A record the $MFT pass found damaged is counted already; a zeroed one looked unused.
    const std::optional<uint64_t> from = checked_mul(n.record, rs);
    if (!from || !read_mft_bytes(window, layout, *from, rec) ||
        read_mft_record(rec, std::nullopt).kind != MftRecordFacts::Kind::Damaged)
      ++out.newly_damaged;
    MftEntry& e = map[n.record];
    e.name = map.bytes.store(n.name);
    e.name_namespace = n.name_namespace;
    e.parent = n.parent;
    e.parent_sequence = n.parent_sequence;
    e.sequence = n.sequence;
    e.mtime = n.mtime;
    e.in_use = true;
    e.is_dir = n.is_dir;
    if (!n.is_dir) out.files.push_back({n.record, n.size});
  }
  map.finish();
  return out;
}

}  // namespace dm
