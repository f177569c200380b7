// The compact form in which listings keep what they hold per file. A volume lists a million
// files or more, and a heap allocation per name, attribute and run list costs more memory than
// the facts themselves: names and data are packed back to back in large blocks instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "bytes.hpp"
#include "ntfs/attribute.hpp"
#include "source.hpp"

namespace dm {

struct ExtentsData {
  std::vector<Extent> extents;  // relative to the volume window
  uint64_t len = 0;             // bytes the entry delivers; past the extents they are zeros
  bool operator==(const ExtentsData&) const = default;
};

struct NtfsAttributesData {
  std::vector<NtfsAttribute> attrs;  // unnamed $DATA attributes, ascending start VCN
  bool operator==(const NtfsAttributesData&) const = default;
};

using EntryData = std::variant<ExtentsData, NtfsAttributesData>;

// Bytes in blocks that never move: a view into the arena stays valid for the arena's life,
// whatever is stored after it.
class ByteArena {
 public:
  ByteArena() = default;
  ByteArena(ByteArena&&) noexcept = default;
  ByteArena& operator=(ByteArena&&) noexcept = default;
  ByteArena(const ByteArena&) = delete;
  ByteArena& operator=(const ByteArena&) = delete;

  std::span<uint8_t> allocate(size_t n);
  Bytes store(Bytes bytes);
  std::string_view store(std::string_view text);
  // Takes over other's blocks; views into them stay valid.
  void adopt(ByteArena&& other);
  // Forgets everything stored but keeps the block being filled, for an arena refilled in turns.
  void reuse();

 private:
  static constexpr size_t kBlockBytes = 64 << 10;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;  // the last is the one being filled
  size_t free_ = 0;                                 // bytes left in it
};

// A view of packed bytes in an arena, compared by content.
struct PackedData {
  const uint8_t* at = nullptr;
  uint32_t size = 0;

  Bytes bytes() const { return {at, size}; }
  bool empty() const { return size == 0; }
  friend bool operator==(const PackedData& a, const PackedData& b) {
    return a.size == b.size && (a.size == 0 || std::equal(a.at, a.at + a.size, b.at));
  }
};

// An entry's data, packed: no attributes at all packs to nothing and unpacks as NTFS data.
PackedData pack_attributes(const std::vector<NtfsAttribute>& attrs, ByteArena& arena);
PackedData pack_entry_data(const EntryData& data, ByteArena& arena);
EntryData unpack_entry_data(PackedData packed);
// The attributes of packed NTFS data; none for extents.
std::vector<NtfsAttribute> unpack_attributes(PackedData packed);

// How many NTFS attributes packed data holds.
uint64_t packed_attribute_count(PackedData packed);
// Whether packed data is an extent list (else NTFS attributes), without unpacking it.
bool packed_extents(PackedData packed);

// What the first of packed NTFS attributes says without unpacking them: its flags, and the
// stream's size (a resident value's length, else the data size); 0 when there is none.
struct PackedStreamHead {
  uint16_t flags = 0;
  uint64_t size = 0;
  bool resident = true;
  // Set for one non-resident attribute at VCN 0, whose runs can then be walked in place.
  bool single_from_zero = false;
};
PackedStreamHead packed_stream_head(PackedData packed);

// Calls fn(const DataRun&) for each run of packed data whose head says single_from_zero.
template <typename Fn>
void for_each_packed_run(PackedData packed, Fn&& fn);

namespace packed_detail {
// The position of the first run and the run count of a single_from_zero head.
std::pair<size_t, uint64_t> first_run(Bytes b);
uint64_t read_number(Bytes b, size_t& at);
}  // namespace packed_detail

template <typename Fn>
void for_each_packed_run(PackedData packed, Fn&& fn) {
  const Bytes b = packed.bytes();
  auto [at, count] = packed_detail::first_run(b);
  for (uint64_t i = 0; i < count; ++i) {
    DataRun r;
    r.kind = packed_detail::read_number(b, at);
    r.lcn = packed_detail::read_number(b, at);
    r.clusters = packed_detail::read_number(b, at);
    fn(static_cast<const DataRun&>(r));
  }
}

}  // namespace dm
