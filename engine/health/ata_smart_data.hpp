// The ATA S.M.A.R.T. data page and its thresholds page (512 bytes each, the same 30 entries
// of 12 bytes from byte 2, a checksum in byte 511), and the rules that judge them.
#pragma once

#include <cstddef>
#include <optional>

#include "../bytes.hpp"
#include "smart_report.hpp"

namespace dm {

inline constexpr size_t kSmartPageSize = 512;

// True when the page is at least 512 bytes, its first 512 bytes sum to 0 modulo 256 and are
// not all zero: an all-zero page passes the checksum but holds nothing.
bool smart_page_valid(Bytes page);

// A report, or "invalid" when the data page is short, zero, fails its checksum or holds no
// attribute. A thresholds page that is not valid is ignored as a whole.
SmartResult parse_ata_smart(Bytes data, std::optional<Bytes> thresholds);

}  // namespace dm
