// Reading back a resident value that a listing left in its MFT record.
#pragma once

#include <cstdint>
#include <vector>

#include "../io_error.hpp"
#include "../source.hpp"
#include "attribute.hpp"
#include "boot.hpp"

namespace dm {

// The value at place, read from the $MFT exactly as the listing's pass streamed the record
// (mft_attrs: the volume's $MFT data attributes). A record that no longer passes its checks,
// or a place outside it, is an error: the bytes are not there to deliver.
IoResult<std::vector<uint8_t>> read_mft_value(const Source& window, const NtfsBoot& boot,
                                              const std::vector<NtfsAttribute>& mft_attrs, const MftValuePlace& place);

}  // namespace dm
