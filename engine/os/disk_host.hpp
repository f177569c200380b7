// What the disk and volume lists see of the machine: sysfs, /proc/self/mountinfo, /dev and
// statvfs. Nothing here opens a device. The logic above (engine/disks/) asks only through this
// class, so tests can point it at a fake sysfs tree and override the few calls a folder of
// plain files cannot stand in for (device numbers, free space, the environment).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../io_error.hpp"

namespace dm::os {

// A block device number (major:minor), as in st_rdev, st_dev and /sys/dev/block.
struct DevNum {
  uint32_t major = 0;
  uint32_t minor = 0;
  bool operator==(const DevNum&) const = default;
  std::string text() const { return std::to_string(major) + ":" + std::to_string(minor); }
};

// The number an st_dev or st_rdev holds.
DevNum dev_num(uint64_t dev);

struct FsSpace {
  uint64_t total = 0;  // f_blocks * f_frsize
  uint64_t free = 0;   // f_bavail * f_frsize: what an ordinary caller may still write
};

// Where a path would be written: its nearest existing ancestor, every symbolic link followed
// (a dangling one too, to where it points), with the parts still to be created left off.
struct PathPlace {
  std::string existing;           // absolute, free of symbolic links, "." and ".."
  DevNum fs;                      // st_dev of `existing`
  std::optional<DevNum> block;    // the whole path exists and is a block device: its number
};

struct HostRoots {
  std::string sysfs = "/sys";
  std::string mountinfo = "/proc/self/mountinfo";
  std::string by_label = "/dev/disk/by-label";
  std::string udev_data = "/run/udev/data";
};

class DiskHost {
 public:
  explicit DiskHost(HostRoots roots = {}) : roots_(std::move(roots)) {}
  DiskHost(const DiskHost&) = default;
  DiskHost& operator=(const DiskHost&) = default;
  virtual ~DiskHost() = default;

  const HostRoots& roots() const { return roots_; }

  // A small text file read whole (sysfs attributes report a size of 4096 or 0, so the size is
  // never trusted), cut at `max` bytes; nothing when it cannot be read.
  virtual std::optional<std::string> read_text(const std::string& path, size_t max = 64 * 1024) const;
  // The names in a folder, "." and ".." left out, in no order; empty when it cannot be read.
  virtual std::vector<std::string> list_dir(const std::string& path) const;
  virtual std::optional<std::string> real_path(const std::string& path) const;
  virtual bool exists(const std::string& path) const;
  // stat (links followed): the device number when the path is a block device.
  virtual std::optional<DevNum> block_device_number(const std::string& path) const;
  virtual std::optional<FsSpace> space(const std::string& path) const;
  // Whether this process may make files in the folder, judged by the kernel for its
  // effective user (faccessat with AT_EACCESS: write and search), never from mode bits.
  virtual bool writable(const std::string& folder) const;
  // Nothing when unset.
  virtual std::optional<std::string> environment(const char* name) const;
  virtual IoResult<std::string> current_dir() const;
  // The path must be absolute. Errors other than a missing part (an unreadable folder, a loop
  // of links) are returned.
  virtual IoResult<PathPlace> locate(const std::string& absolute_path) const;

 private:
  HostRoots roots_;
};

}  // namespace dm::os
