// Where a path's bytes and health records come from. A path that names a block device is a
// disk: only the disk helper may open it. Anything else (an image file) is opened by this
// process, as the user, exactly as before; the open then judges what it found.
#pragma once

#include <optional>
#include <string>

#include "../health/smart_report.hpp"
#include "../source.hpp"
#include "helper_client.hpp"

namespace dm::helper {

// The path (links followed) is a block device now. Only a choice of route: the helper
// checks the path again itself, and the source checks the descriptor it gets.
bool is_disk_path(const std::string& path);

// A disk's source from the helper's descriptor, anything else from open_source.
IoResult<DeviceSource> open_disk_source(DiskHelperClient& helper, const std::string& path, bool direct);

// A disk's health records as the helper read them (a helper that cannot be asked gives the
// reason its error stands for, mostly "access-denied"); nothing for a path that is no disk,
// which the caller then queries itself.
std::optional<SmartResult> disk_smart(DiskHelperClient& helper, const std::string& path);

}  // namespace dm::helper
