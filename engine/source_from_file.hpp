// A DeviceSource over a descriptor that someone else opened: the disk helper opens a disk with
// its rights and passes the descriptor here. The source judges the descriptor itself, as
// open_source judges what it opened.
#pragma once

#include "source.hpp"

namespace dm {

// A block device (its length and sector size asked of the device) or a regular file; anything
// else is invalid input, as is a length of zero. `direct`: the descriptor was opened with
// O_DIRECT, so reads must be aligned. The descriptor must be read-only: a source never writes.
IoResult<DeviceSource> source_from_file(os::File file, bool direct);

}  // namespace dm
