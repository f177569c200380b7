/*
 * Turns the attribute views of an MFT record into owned NtfsAttribute values: resident values are
 * copied, and non-resident ones get their run list and sizes read. Helpers then order and size a
 * file's data attributes.
 */
#include "attributes.hpp"

#include <algorithm>

#include "../utf8.hpp"
#include "run_list.hpp"

namespace dm {

std::string decode_utf16_name(Bytes b) {
  // Each code unit is read as two little-endian bytes; size / 2 drops an odd trailing byte.
  return utf16_to_utf8(b.size() / 2, [b](size_t k) { return le16(b, 2 * k); });
}

NtfsAttribute materialize_attribute(const AttributeView& v) {
  NtfsAttribute attr;
  attr.type_code = v.type_code;
  attr.flags = v.flags;
  if (!v.name_utf16.empty()) attr.name = decode_utf16_name(v.name_utf16);
  if (v.resident) {
    attr.content = ResidentContent{std::vector<uint8_t>(v.value.begin(), v.value.end())};
    return attr;
  }
  NonResidentContent nr;
  // The run list starts at the offset held at byte 32, which for_each_attribute has already
  // checked lies within the attribute.
  nr.runs = decode_run_list(v.bytes.subspan(le16(v.bytes, 32)));
  nr.start_vcn = le64(v.bytes, 16);
  nr.compression_unit = le16(v.bytes, 34);
  nr.data_size = le64(v.bytes, 48);
  nr.initialized_size = le64(v.bytes, 56);
  attr.content = std::move(nr);
  return attr;
}

std::vector<NtfsAttribute> parse_attributes(Bytes rec) {
  std::vector<NtfsAttribute> out;
  for_each_attribute(rec, [&](const AttributeView& v) { out.push_back(materialize_attribute(v)); });
  return out;
}

uint64_t attribute_start_vcn(const NtfsAttribute& a) {
  const auto* nr = a.non_resident();
  return nr ? nr->start_vcn : 0;
}

void sort_attributes_by_vcn(std::vector<NtfsAttribute>& attrs) {
  // Nearly every file has one data attribute, and a stable sort would still take a buffer.
  if (attrs.size() < 2) return;
  std::stable_sort(attrs.begin(), attrs.end(), [](const NtfsAttribute& x, const NtfsAttribute& y) {
    return attribute_start_vcn(x) < attribute_start_vcn(y);
  });
}

uint64_t attribute_stream_size(const std::vector<NtfsAttribute>& attrs) {
  if (attrs.empty()) return 0;
  // Only the first attribute is read; after sort_attributes_by_vcn it is the one with the lowest
  // start VCN.
  if (const auto* r = attrs.front().resident()) return r->size();
  return attrs.front().non_resident()->data_size;
}

}  // namespace dm
