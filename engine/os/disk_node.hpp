// The disk helper's one way of opening a disk: the node itself, read-only, and only when the
// descriptor really is the block device sysfs named.
#pragma once

#include <string>

#include "../io_error.hpp"
#include "disk_host.hpp"
#include "file.hpp"

namespace dm::os {

// O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, and O_DIRECT when asked, as the engine opens a
// source; never a write mode. The open descriptor must be a block device whose number is
// `expected`: a node that was replaced or is something else is closed again and refused.
IoResult<File> open_disk_node(const std::string& path, DevNum expected, bool direct);

// O_RDONLY, and no mode that could write through it.
bool is_read_only_descriptor(int fd);

}  // namespace dm::os
