/*
 * Decides after a failed read whether the source is gone, first by its size and then by what sysfs
 * says.
 */
#include "liveness.hpp"

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace dm::os {

bool sysfs_says_lost(const std::string& sysfs, DevNum dev) {
  std::string node = sysfs + "/dev/block/" + dev.text();
  struct stat st {};
  // A missing node means the kernel has already removed the device.
  if (::stat(node.c_str(), &st) != 0) return true;
  std::ifstream state(node + "/device/state");
  std::string word;
  // A state file that is absent or unreadable means not lost, since not every block device has
  // one.
  return state && (state >> word) && word == "offline";
}

bool device_is_lost(const File& f, uint64_t expected_len, const std::string& sysfs) {
  auto info = f.info();
  if (!info) return true;
  if (info->type == FileType::Regular) return info->size != expected_len;
  // Anything else, such as a pipe, gives no sign of loss.
  if (info->type != FileType::BlockDevice) return false;
  auto size = f.block_device_size();
  if (!size || *size == 0 || *size != expected_len) return true;
  return sysfs_says_lost(sysfs, dev_num(info->rdev));
}

}  // namespace dm::os
