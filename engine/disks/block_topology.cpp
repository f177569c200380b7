/*
 * Maps a block device number to its sysfs directory and, from there, to the disks beneath it. A
 * partition leads to its parent disk, and a stacked device is followed through its slaves. The
 * device numbers of the bottom disks are collected in natural name order. Helpers give a device's
 * /dev path and removable flag, and the name order the walk uses.
 */
#include "block_topology.hpp"

#include <algorithm>

#include "sysfs_text.hpp"

namespace dm {
namespace {

// Device-mapper over md over partitions is three levels; more than this is a loop we do not
// follow, and a disk list longer than this is not a volume we can show.
constexpr int kMaxDepth = 16;
constexpr size_t kMaxDisks = 64;

// Cuts the last path component. A path with no slash, or with its only slash first as in "/sys",
// gives "/".
std::string parent_dir(const std::string& p) {
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return p.substr(0, slash);
}

// Only leaves, meaning devices that are neither partitions nor stacked, add their numbers to out.
// Depth and count caps stop loops and oversized lists.
void walk_down(const os::DiskHost& host, const std::string& dir, int depth, std::vector<os::DevNum>& out) {
  if (depth > kMaxDepth || out.size() >= kMaxDisks) return;
  if (host.exists(dir + "/partition")) {
    // A partition's directory sits inside its disk's directory, so the parent is the disk.
    if (auto parent = host.real_path(parent_dir(dir))) walk_down(host, *parent, depth + 1, out);
    return;
  }
  auto slaves = host.list_dir(dir + "/slaves");
  if (!slaves.empty()) {
    // Sorting makes the output order stable, for example sda before sdb and md2 before md10.
    std::sort(slaves.begin(), slaves.end(), natural_name_less);
    for (const auto& s : slaves)
      if (auto real = host.real_path(dir + "/slaves/" + s)) walk_down(host, *real, depth + 1, out);
    return;
  }
  // A device whose dev file is missing or unreadable is left out.
  if (auto text = host.read_text(dir + "/dev"))
    if (auto n = parse_dev_number(*text)) out.push_back(*n);
}

}  // namespace

// Parses sysfs "major:minor" text. For example, "8:1\n" gives {8, 1}, and text with no colon gives
// none.
std::optional<os::DevNum> parse_dev_number(std::string_view text) {
  std::string_view t = trim_sysfs_value(text);
  size_t colon = t.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto major = parse_decimal32(t.substr(0, colon));
  auto minor = parse_decimal32(t.substr(colon + 1));
  if (!major || !minor) return std::nullopt;
  return os::DevNum{*major, *minor};
}

std::optional<std::string> sysfs_block_dir(const os::DiskHost& host, os::DevNum dev) {
  // The /dev/block entry for the number is resolved to the device's real sysfs directory.
  return host.real_path(host.roots().sysfs + "/dev/block/" + dev.text());
}

std::vector<os::DevNum> volume_disk_numbers(const os::DiskHost& host, os::DevNum dev) {
  std::vector<os::DevNum> out;
  if (auto dir = sysfs_block_dir(host, dev)) walk_down(host, *dir, 0, out);
  return out;
}

std::optional<std::string> disk_path(const os::DiskHost& host, os::DevNum dev) {
  auto dir = sysfs_block_dir(host, dev);
  if (!dir) return std::nullopt;
  // The last component of the resolved directory is the kernel name. For example, ".../block/sda"
  // gives "/dev/sda".
  std::string name = dir->substr(dir->find_last_of('/') + 1);
  if (name.empty()) return std::nullopt;
  return "/dev/" + name;
}

bool disk_is_removable(const os::DiskHost& host, os::DevNum dev) {
  auto dir = sysfs_block_dir(host, dev);
  if (!dir) return false;
  auto text = host.read_text(*dir + "/removable");
  return text && trim_sysfs_value(*text) == "1";
}

// Digit runs compare by their value and everything else by byte, so "sd2" sorts before "sd10".
// Leading zeros are skipped, so "a01" and "a1" compare equal.
bool natural_name_less(std::string_view a, std::string_view b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t i2 = i, j2 = j;
      while (i2 < a.size() && a[i2] == '0') ++i2;
      while (j2 < b.size() && b[j2] == '0') ++j2;
      size_t ie = i2, je = j2;
      while (ie < a.size() && digit(a[ie])) ++ie;
      while (je < b.size() && digit(b[je])) ++je;
      // A run with more significant digits is the larger number. For example, "10" (2 digits) is
      // greater than "9" (1 digit).
      if (ie - i2 != je - j2) return ie - i2 < je - j2;
      auto c = a.substr(i2, ie - i2).compare(b.substr(j2, je - j2));
      if (c != 0) return c < 0;
      i = ie;
      j = je;
    } else {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  // When one name is a prefix of the other, the shorter one comes first. For example, "md0" comes
  // before "md0p1".
  return a.size() - i < b.size() - j;
}

}  // namespace dm
