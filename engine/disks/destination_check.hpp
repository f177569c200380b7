// The rule that nothing is ever written to the disk being recovered.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "../command_error.hpp"
#include "../os/disk_host.hpp"

namespace dm {

// Accepted when no source is given. Refused ("destination-on-source") when the destination is
// the source device's path, lies on a volume of the source disk by its path's text, or, every
// symbolic link followed, lands on a file system that lies on the source disk or is itself a
// block device on it.
std::expected<void, CommandError> check_destination(const os::DiskHost& host, std::string_view destination,
                                                    const std::optional<std::string>& source);

// The same rule for a destination already open: `place` comes from the open file itself (its
// st_dev and the kernel's name for it), so nothing done to the path after the first check
// can move it onto the source disk. Accepted when no source is given or it is no block device.
std::expected<void, CommandError> check_opened_destination(const os::DiskHost& host, const os::PathPlace& place,
                                                           const std::optional<std::string>& source);

}  // namespace dm
