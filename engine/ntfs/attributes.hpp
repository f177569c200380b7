// Walking the attribute records of a fixed-up MFT record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../bytes.hpp"
#include "attribute.hpp"

namespace dm {

// One attribute record as it lies in a fixed-up MFT record, every field checked against the
// record's bytes. Lets the $MFT pass look at names and times without copying them.
struct AttributeView {
  uint32_t type_code = 0;
  uint16_t flags = 0;
  bool resident = false;
  Bytes bytes;       // the whole attribute record
  Bytes name_utf16;  // empty for the unnamed stream
  Bytes value;       // resident value; empty for non-resident attributes
};

// Calls fn(const AttributeView&) for each attribute in record order; a malformed header ends
// the walk (the same rules as parse_attributes).
template <typename Fn>
void for_each_attribute(Bytes rec, Fn&& fn) {
  const uint64_t n = rec.size();
  if (n < 22) return;
  uint64_t p = le16(rec, 20);
  while (p + 16 <= n) {
    const uint32_t type = le32(rec, p);
    if (type == 0xFFFFFFFFu) return;
    const uint64_t len = le32(rec, p + 4);
    if (len < 16 || p + len > n) return;
    AttributeView v;
    v.type_code = type;
    v.bytes = rec.subspan(p, len);
    v.flags = le16(v.bytes, 12);
    const uint64_t name_units = v.bytes[9];
    if (name_units != 0) {
      const uint64_t name_off = le16(v.bytes, 10);
      if (name_off + 2 * name_units > len) return;
      v.name_utf16 = v.bytes.subspan(name_off, 2 * name_units);
    }
    v.resident = v.bytes[8] == 0;
    if (v.resident) {
      if (len < 22) return;
      const uint64_t vlen = le32(v.bytes, 16);
      const uint64_t voff = le16(v.bytes, 20);
      if (voff + vlen > len) return;
      v.value = v.bytes.subspan(voff, vlen);
    } else if (len < 34 || le16(v.bytes, 32) > len || len < 64) {
      // A run-list offset past the end, or a header too short for the sizes: the walk ends.
      return;
    }
    fn(static_cast<const AttributeView&>(v));
    p += len;
  }
}

// The attribute a view describes, with its name decoded and its run list read.
NtfsAttribute materialize_attribute(const AttributeView& view);

// The attributes in record order; a malformed header ends the walk and keeps those before it.
std::vector<NtfsAttribute> parse_attributes(Bytes record);

// UTF-16LE to UTF-8; a trailing odd byte is ignored, unpaired surrogates become U+FFFD.
std::string decode_utf16_name(Bytes utf16);

// The start VCN a list of data attributes is ordered by (0 for resident data).
uint64_t attribute_start_vcn(const NtfsAttribute& a);

// Stable sort by start VCN: the first attribute then carries the stream's sizes and flags.
void sort_attributes_by_vcn(std::vector<NtfsAttribute>& attrs);

// The size of the stream a list of data attributes describes: the first one's value length
// when resident, else its data size; 0 for an empty list.
uint64_t attribute_stream_size(const std::vector<NtfsAttribute>& attrs);

}  // namespace dm
