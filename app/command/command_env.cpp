#include "command_env.hpp"

#include "engine/disks/disk_list.hpp"
#include "engine/disks/volume_list.hpp"

namespace dm::command {

std::optional<std::string> about_disk_path(const os::DiskHost& host) {
  if (auto system = system_disk_path(host)) return system;
  for (const DiskRecord& d : list_disks(host)) {
    if (d.size > 0) return d.path;  // `disks` leaves out a disk of unknown size
  }
  return std::nullopt;
}

}  // namespace dm::command
