// The texts a disk reports about itself (vendor, model, serial): padded, sometimes not UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dm {

// Up to the first NUL, each invalid UTF-8 sequence replaced by U+FFFD, leading and trailing
// white space (Unicode White_Space) removed.
std::string clean_device_text(std::string_view bytes);

// The unit serial number of a SCSI VPD page 0x80 (sysfs vpd_pg80): page code at byte 1, length
// big-endian at byte 2, the text from byte 4, cut to the bytes present. Empty when the page is
// short or of another code.
std::string vpd_serial(std::span<const uint8_t> page);

}  // namespace dm
