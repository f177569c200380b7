// The mounted volumes a user can write to or recover from, from /proc/self/mountinfo.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../io_error.hpp"
#include "../os/disk_host.hpp"
#include "disk_record.hpp"
#include "mountinfo.hpp"

namespace dm {

// A mount that is a volume: a /dev block device with a file system of its own.
struct VolumeMount {
  MountEntry entry;
  os::DevNum device;  // the block device it is mounted from
};

// The block device a mount comes from: its source when that is a /dev block device, else the
// mount's own number when sysfs knows it as a block device (the kernel's "/dev/root").
std::optional<os::DevNum> mount_device(const os::DiskHost& host, const MountEntry& m);

// The mounts of `all` that are volumes, in mount order: pseudo, network, squashfs and optical
// file systems left out, a bind mount of a folder of a volume that is mounted whole left out,
// and a mount hidden by a later one on the same mount point left out.
std::vector<VolumeMount> volume_mounts(const os::DiskHost& host, const std::vector<MountEntry>& all);

// The mounts of this process, parsed; empty when mountinfo cannot be read.
std::vector<MountEntry> read_mounts(const os::DiskHost& host);

// The name a user knows a file system by: vfat "FAT32", exfat "exFAT", ntfs and ntfs3 "NTFS";
// other names unchanged.
std::string fs_display_name(std::string_view type);

// udev writes unsafe bytes of a label in a /dev/disk/by-label name as \xHH.
std::string decode_udev_name(std::string_view name);

std::vector<VolumeRecord> list_volumes(const os::DiskHost& host);

// The root that is a component-wise prefix of the absolute path, the longest; on equal length
// the later one (a later mount covers an earlier one). Nothing when none is.
std::optional<size_t> root_for_path(const std::vector<std::string_view>& roots, std::string_view path);
const VolumeRecord* volume_for_path(const std::vector<VolumeRecord>& volumes, std::string_view path);

// The error of an empty path: invalid input.
IoError empty_path_error();

// The path joined to the current folder when it is relative; ".", ".." and repeated slashes
// are not touched, so the kernel's meaning of ".." after a symbolic link is kept.
IoResult<std::string> joined_absolute(const os::DiskHost& host, std::string_view path);
// ".", ".." and repeated or trailing slashes removed by text alone.
std::string lexically_normal(std::string_view absolute_path);

// The first disk of the volume that holds $SystemDrive (default "/"), or nothing.
std::optional<std::string> system_disk_path(const os::DiskHost& host);

}  // namespace dm
