#include "attributes.hpp"

#include <algorithm>

#include "run_list.hpp"

namespace dm {
namespace {

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string decode_utf16_name(Bytes b) {
  std::string out;
  out.reserve(b.size() / 2);
  const size_t units = b.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    uint32_t u = le16(b, 2 * i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      uint32_t lo = le16(b, 2 * i + 2);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    append_utf8(out, u);
  }
  return out;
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
  if (const auto* r = attrs.front().resident()) return r->value.size();
  return attrs.front().non_resident()->data_size;
}

}  // namespace dm
