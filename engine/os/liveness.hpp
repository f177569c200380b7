#pragma once

#include <cstdint>

#include "file.hpp"

namespace dm::os {

// After a failed read, or a 0-byte read inside the source's length: is the device gone?
// Linux reports an unplugged USB disk this way (the size drops to 0, the sysfs node vanishes,
// or the SCSI device goes "offline") rather than with a distinct error code.
bool device_is_lost(const File& f, uint64_t expected_len);

}  // namespace dm::os
