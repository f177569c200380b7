/*
 * Keeps per-file listing data as tagged byte strings in a ByteArena. pack_entry_data and
 * pack_attributes build the bytes in a Writer's per-thread scratch buffer: a tag byte, then
 * variable-length numbers. They then copy the result into the arena in one store.
 * unpack_entry_data and unpack_attributes read it back with a Reader in the order it was written.
 * packed_stream_head, packed_attribute_count and packed_detail::first_run read only a prefix of
 * the same layout. Any change to field order must therefore be made in the writer, both unpackers
 * and these readers together.
 */
#include "packed_data.hpp"

#include <algorithm>
#include <cstring>

namespace dm {

// Hands out bytes from the last block by bumping: the next free byte sits kBlockBytes - free_ into
// it. Zero bytes get an empty span with no pointer and touch no block.
std::span<uint8_t> ByteArena::allocate(size_t n) {
  if (n == 0) return {};
  if (n > kBlockBytes) {
    // A block of its own, kept in front so that the block being filled stays the last.
    blocks_.insert(blocks_.begin(), std::make_unique_for_overwrite<uint8_t[]>(n));
    return {blocks_.front().get(), n};
  }
  // A request that does not fit opens a fresh block and abandons the rest of the old one. For
  // example, with 100 bytes free, a 200-byte request starts at offset 0 of a new block and leaves
  // 65336 free. An arena with no blocks has free_ 0, so its first request always lands here.
  if (n > free_) {
    blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes));
    free_ = kBlockBytes;
  }
  uint8_t* at = blocks_.back().get() + (kBlockBytes - free_);
  free_ -= n;
  return {at, n};
}

Bytes ByteArena::store(Bytes bytes) {
  std::span<uint8_t> out = allocate(bytes.size());
  // allocate(0) returns a span with no pointer, so the copy is skipped for empty input.
  if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

std::string_view ByteArena::store(std::string_view text) {
  Bytes b = store(Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Other's blocks go in front, so this arena's last block and free_ still describe the block being
// filled. Other keeps no blocks and free_ 0, so its next allocate opens a new block.
void ByteArena::adopt(ByteArena&& other) {
  blocks_.insert(blocks_.begin(), std::make_move_iterator(other.blocks_.begin()),
                 std::make_move_iterator(other.blocks_.end()));
  other.blocks_.clear();
  other.free_ = 0;
}

// Views handed out earlier point into freed blocks or into the kept block, which new stores
// overwrite. An arena with no blocks is left as it is.
void ByteArena::reuse() {
  if (blocks_.empty()) return;
  if (blocks_.size() > 1) blocks_.erase(blocks_.begin(), blocks_.end() - 1);
  free_ = kBlockBytes;
}

namespace {

// The first byte of every nonempty packed value; the unpackers and the prefix readers pick the
// layout by it alone.
constexpr uint8_t kExtentsTag = 0;
constexpr uint8_t kAttributesTag = 1;
// How an attribute's content is packed.
constexpr uint8_t kNonResident = 0;
constexpr uint8_t kResidentValue = 1;   // length, then the bytes
constexpr uint8_t kResidentPlace = 2;  // length, record, offset

// Numbers are written 7 bits to a byte, low bits first, the top bit set on all but the last:
// most of them (flags, counts, small sizes) take one or two bytes instead of eight.
class Writer {
 public:
  // Clears the shared thread_local buffer. Two Writers alive at once on one thread would share the
  // same bytes, so each must finish before the next is built.
  Writer() : out_(scratch()) { out_.clear(); }
  // For example, 300 goes out as 0xAC 0x02: the low seven bits 0x2C with the top bit set, then 300
  // >> 7 = 2.
  void number(uint64_t v) {
    while (v >= 0x80) {
      out_.push_back(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<uint8_t>(v));
  }
  void byte(uint8_t v) { out_.push_back(v); }
  // A length prefix, then the raw bytes; Reader::bytes reads the same pair back.
  void bytes(Bytes b) {
    number(b.size());
    out_.insert(out_.end(), b.begin(), b.end());
  }
  // The returned view points into the arena copy, not the scratch buffer, and its size is narrowed
  // to 32 bits.
  PackedData finish(ByteArena& arena) {
    Bytes b = arena.store(Bytes(out_));
    return {b.data(), static_cast<uint32_t>(b.size())};
  }

 private:
  // Reused: packing runs once per file, and a fresh buffer each time would cost a malloc.
  static std::vector<uint8_t>& scratch() {
    thread_local std::vector<uint8_t> bytes;
    return bytes;
  }
  std::vector<uint8_t>& out_;
};

class Reader {
 public:
  // Callers start at 1, past the tag byte. The bytes must come from a Writer and be read in the
  // order they were written.
  explicit Reader(Bytes b, size_t at = 0) : b_(b), at_(at) {}
  uint64_t number() { return packed_detail::read_number(b_, at_); }
  uint8_t byte() { return b_[at_++]; }
  Bytes bytes() {
    const size_t n = static_cast<size_t>(number());
    Bytes out = b_.subspan(at_, n);
    at_ += n;
    return out;
  }
  size_t at() const { return at_; }

 private:
  Bytes b_;
  size_t at_;
};

// Reads the head of one attribute up to its content.
struct AttrHead {
  uint32_t type_code;
  uint16_t flags;
  Bytes name;
  uint8_t content;
  // True for both resident forms, a stored value and an MFT place.
  bool resident() const { return content != kNonResident; }
};

// Same order as pack_attributes writes: type code, flags, length-prefixed name, content byte. The
// caller then reads the content that follows.
AttrHead read_head(Reader& r) {
  AttrHead h;
  h.type_code = static_cast<uint32_t>(r.number());
  h.flags = static_cast<uint16_t>(r.number());
  h.name = r.bytes();
  h.content = r.byte();
  return h;
}

}  // namespace

// For example, decoding 0xAC 0x02 gives 0x2C | 2 << 7 = 300. The first byte without the top bit
// ends the number and leaves at just past it.
uint64_t packed_detail::read_number(Bytes b, size_t& at) {
  uint64_t v = 0;
  for (unsigned shift = 0;; shift += 7) {
    const uint8_t c = b[at++];
    v |= uint64_t{c & 0x7Fu} << shift;
    if (!(c & 0x80)) return v;
  }
}

PackedData pack_attributes(const std::vector<NtfsAttribute>& attrs, ByteArena& arena) {
  if (attrs.empty()) return {};
  Writer w;
  w.byte(kAttributesTag);
  w.number(attrs.size());
  for (const NtfsAttribute& a : attrs) {
    w.number(a.type_code);
    w.number(a.flags);
    w.bytes(Bytes(reinterpret_cast<const uint8_t*>(a.name.data()), a.name.size()));
    // Both resident forms begin their content with a length, the place's length or the value's
    // size prefix; packed_stream_head reads that first number as the size.
    if (const ResidentContent* res = a.resident()) {
      if (res->place) {
        w.byte(kResidentPlace);
        w.number(res->place->length);
        w.number(res->place->record);
        w.number(res->place->at);
      } else {
        w.byte(kResidentValue);
        w.bytes(res->value);
      }
      continue;
    }
    // first_run skips exactly the four numbers written next to reach the run count.
    const NonResidentContent& nr = *a.non_resident();
    w.byte(kNonResident);
    w.number(nr.start_vcn);
    w.number(nr.data_size);
    w.number(nr.initialized_size);
    w.number(nr.compression_unit);
    w.number(nr.runs.size());
    for (const DataRun& run : nr.runs) {
      w.number(run.kind);
      w.number(run.lcn);
      w.number(run.clusters);
    }
  }
  return w.finish(arena);
}

PackedData pack_entry_data(const EntryData& data, ByteArena& arena) {
  if (const auto* nd = std::get_if<NtfsAttributesData>(&data)) return pack_attributes(nd->attrs, arena);
  const ExtentsData& ex = std::get<ExtentsData>(data);
  Writer w;
  w.byte(kExtentsTag);
  w.number(ex.len);
  w.number(ex.extents.size());
  for (const Extent& e : ex.extents) {
    w.number(e.offset);
    w.number(e.len);
  }
  return w.finish(arena);
}

std::vector<NtfsAttribute> unpack_attributes(PackedData packed) {
  std::vector<NtfsAttribute> attrs;
  // Empty data and extent lists both unpack to no attributes.
  if (packed.empty() || packed.at[0] != kAttributesTag) return attrs;
  Reader r(packed.bytes(), 1);
  attrs.resize(static_cast<size_t>(r.number()));
  for (NtfsAttribute& a : attrs) {
    const AttrHead h = read_head(r);
    a.type_code = h.type_code;
    a.flags = h.flags;
    a.name.assign(h.name.begin(), h.name.end());
    // Checked before h.resident(), which is also true for this form.
    if (h.content == kResidentPlace) {
      MftValuePlace place;
      place.length = static_cast<uint32_t>(r.number());
      place.record = r.number();
      place.at = static_cast<uint32_t>(r.number());
      a.content = ResidentContent{{}, place};
      continue;
    }
    if (h.resident()) {
      Bytes value = r.bytes();
      a.content = ResidentContent{std::vector<uint8_t>(value.begin(), value.end()), std::nullopt};
      continue;
    }
    NonResidentContent nr;
    nr.start_vcn = r.number();
    nr.data_size = r.number();
    nr.initialized_size = r.number();
    nr.compression_unit = static_cast<uint16_t>(r.number());
    nr.runs.resize(static_cast<size_t>(r.number()));
    for (DataRun& run : nr.runs) {
      run.kind = r.number();
      run.lcn = r.number();
      run.clusters = r.number();
    }
    a.content = std::move(nr);
  }
  return attrs;
}

EntryData unpack_entry_data(PackedData packed) {
  // Anything not starting with the extents tag, the empty view included, is read as attributes.
  if (packed.empty() || packed.at[0] != kExtentsTag) return NtfsAttributesData{unpack_attributes(packed)};
  Reader r(packed.bytes(), 1);
  ExtentsData ex;
  ex.len = r.number();
  ex.extents.resize(static_cast<size_t>(r.number()));
  for (Extent& e : ex.extents) {
    e.offset = r.number();
    e.len = r.number();
  }
  return ex;
}

bool packed_extents(PackedData packed) { return !packed.empty() && packed.at[0] == kExtentsTag; }

uint64_t packed_attribute_count(PackedData packed) {
  if (packed.empty() || packed.at[0] != kAttributesTag) return 0;
  size_t at = 1;
  return packed_detail::read_number(packed.bytes(), at);
}

PackedStreamHead packed_stream_head(PackedData packed) {
  PackedStreamHead head;
  if (packed.empty() || packed.at[0] != kAttributesTag) return head;
  Reader r(packed.bytes(), 1);
  const uint64_t count = r.number();
  const AttrHead h = read_head(r);
  head.flags = h.flags;
  head.resident = h.resident();
  if (h.resident()) {
    head.size = r.number();  // a value's length either way
    return head;
  }
  const uint64_t start_vcn = r.number();
  head.size = r.number();
  // For a non-resident head, data_size comes right after start_vcn, so size is read without
  // decoding the rest.
  head.single_from_zero = count == 1 && start_vcn == 0;
  return head;
}

// Skips the tag, the count, the first attribute's head and its four numbers to land on the run
// count. It reads nothing past the first attribute, so it only fits a single_from_zero head.
std::pair<size_t, uint64_t> packed_detail::first_run(Bytes b) {
  Reader r(b, 1);
  r.number();  // the count, 1
  read_head(r);
  for (int field = 0; field < 4; ++field) r.number();  // start VCN, sizes, compression unit
  const uint64_t count = r.number();
  return {r.at(), count};
}

}  // namespace dm
