// The machine's physical disks, from /sys/block; no device is opened to list them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../os/disk_host.hpp"
#include "disk_record.hpp"

namespace dm {

inline constexpr size_t kMaxListedDisks = 64;

// Whether a /sys/block name is a whole disk of a kind we list (sd*, nvme*n*, mmcblk* without
// its boot and rpmb parts, vd*, xvd*, hd*, loop*), and the order in which disks are listed:
// by kind, then as the kernel numbers them ("sdz" before "sdaa", "loop2" before "loop10").
bool is_whole_disk_name(std::string_view name);
bool disk_name_less(std::string_view a, std::string_view b);

// The bus a disk hangs on, from its name and its sysfs device path (relative to the sysfs
// root, links resolved: "devices/pci0000:00/.../usb1/1-1/.../block/sdb").
BusKind bus_from_sysfs_path(std::string_view name, std::string_view device_path);

// The record of /sys/block/NAME; nothing when sysfs has no such entry. `system_path` is the
// system disk's path when one is known.
std::optional<DiskRecord> query_disk(const os::DiskHost& host, const std::string& name,
                                     const std::optional<std::string>& system_path);

// Whether /sys/block/NAME is a disk that list_disks takes (before its cap of kMaxListedDisks).
bool is_listed_disk(const os::DiskHost& host, const std::string& name);

// Every whole disk, in disk_name_less order, at most kMaxListedDisks. Loop devices count only
// while a file is attached.
std::vector<DiskRecord> list_disks(const os::DiskHost& host);

}  // namespace dm
