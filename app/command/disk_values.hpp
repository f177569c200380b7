// The replies of `disks`, `targets` and `free_space` as wire values.
#pragma once

#include "dispatcher.hpp"
#include "engine/disks/disk_entries.hpp"

namespace dm::command {

Json disk_entry_value(const DiskEntry& d);
Json target_value(const TargetEntry& t);

}  // namespace dm::command
