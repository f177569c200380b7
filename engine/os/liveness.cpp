#include "liveness.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace dm::os {

bool device_is_lost(const File& f, uint64_t expected_len) {
  auto info = f.info();
  if (!info) return true;
  if (info->type == FileType::Regular) return info->size != expected_len;
  if (info->type != FileType::BlockDevice) return false;
  auto size = f.block_device_size();
  if (!size || *size == 0 || *size != expected_len) return true;
  std::string node = "/sys/dev/block/" + std::to_string(major(info->rdev)) + ":" + std::to_string(minor(info->rdev));
  struct stat st {};
  if (::stat(node.c_str(), &st) != 0) return true;
  std::ifstream state(node + "/device/state");
  std::string word;
  if (state && (state >> word) && word == "offline") return true;
  return false;
}

}  // namespace dm::os
