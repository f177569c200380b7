// Which physical disks lie under a block device, read from sysfs: a partition's parent disk,
// the slaves of a device-mapper or md device followed down to the disks at the bottom.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "../os/disk_host.hpp"

namespace dm {

// The disks under the block device `dev`, in the order the layers list them (slaves by name),
// repeats kept (a mirror over two partitions of one disk names it twice). A whole disk gives
// itself. Empty when sysfs does not know the number.
std::vector<os::DevNum> volume_disk_numbers(const os::DiskHost& host, os::DevNum dev);

// "/dev/NAME" of a block device number, NAME as sysfs has it.
std::optional<std::string> disk_path(const os::DiskHost& host, os::DevNum dev);

// The sysfs folder of a block device number, links resolved.
std::optional<std::string> sysfs_block_dir(const os::DiskHost& host, os::DevNum dev);

// The number in a sysfs "dev" file ("8:16\n").
std::optional<os::DevNum> parse_dev_number(std::string_view text);

// The removable flag of a disk (sysfs "removable" is "1").
bool disk_is_removable(const os::DiskHost& host, os::DevNum dev);

// Natural order of device names: digit runs compare as numbers ("loop2" before "loop10").
bool natural_name_less(std::string_view a, std::string_view b);

}  // namespace dm
