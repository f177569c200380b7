// Walking the attribute records of a fixed-up MFT record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../bytes.hpp"
#include "attribute.hpp"

namespace dm {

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
