// Which paths the disk helper opens: a node /dev/NAME, NAME one component, of a whole disk that
// sysfs lists at the moment of the request (the disk list's own rules: no partition, no loop
// device without a file, no hidden multipath entry), and nothing else.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "../disks/disk_record.hpp"
#include "../io_error.hpp"
#include "../os/disk_host.hpp"

namespace dm::helper {

// NAME of "/dev/NAME" when the text is exactly that: one component of at most 64 bytes of
// letters, digits, '-', '_' and '.', not "." or "..". Anything else (another folder, "..", a
// NUL, a trailing slash) gives nothing.
std::optional<std::string_view> dev_node_name(std::string_view path);

struct WholeDisk {
  std::string path;  // /dev/NAME
  os::DevNum number;  // what the node's st_rdev must be
  BusKind bus = BusKind::Other;
};

// The disk the path names, or an InvalidInput error saying why it is refused.
std::expected<WholeDisk, IoError> find_whole_disk(const os::DiskHost& host, std::string_view path);

}  // namespace dm::helper
