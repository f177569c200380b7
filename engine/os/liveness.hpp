#pragma once

#include <cstdint>
#include <string>

#include "disk_host.hpp"
#include "file.hpp"

namespace dm::os {

// After a failed read, or a 0-byte read inside the source's length: is the device gone?
// Linux reports an unplugged USB disk this way (the size drops to 0, the sysfs node vanishes,
// or the SCSI device goes "offline") rather than with a distinct error code. `sysfs` is the
// root of the sysfs tree to ask.
bool device_is_lost(const File& f, uint64_t expected_len, const std::string& sysfs = "/sys");

// What sysfs alone says of the block device `dev`: gone when its node under
// SYSFS/dev/block/MAJ:MIN has vanished or its SCSI device's state is "offline".
bool sysfs_says_lost(const std::string& sysfs, DevNum dev);

}  // namespace dm::os
