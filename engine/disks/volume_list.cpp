/*
 * Turns the process's mount table into the volumes a user sees. read_mounts parses mountinfo.
 * volume_mounts keeps mounts of disk file systems that are backed by a block device, and drops
 * hidden mounts and folder binds. list_volumes adds each volume's space, label, display type and
 * disks. root_for_path picks the deepest mount over a path; volume_for_path and system_disk_path
 * rely on it, after joined_absolute and lexically_normal have put the path in the absolute form it
 * matches against.
 */
#include "volume_list.hpp"

#include <algorithm>
#include <array>

#include "block_topology.hpp"
#include "path_components.hpp"

namespace dm {
namespace {

// File systems that are not on a disk of the machine, or cannot be written: the kernel's own,
// network shares, packed read-only images and optical media.
constexpr std::array<std::string_view, 40> kNotVolumes = {
    "proc",      "sysfs",     "tmpfs",      "devtmpfs",    "devpts",     "ramfs",     "overlay",   "cgroup",
    "cgroup2",   "autofs",    "debugfs",    "tracefs",     "securityfs", "pstore",    "bpf",       "mqueue",
    "hugetlbfs", "configfs",  "fusectl",    "binfmt_misc", "efivarfs",   "nsfs",      "rpc_pipefs", "selinuxfs",
    "nfs",       "nfs4",      "cifs",       "smb3",        "smbfs",      "ncpfs",     "afs",       "ceph",
    "glusterfs", "9p",        "virtiofs",   "fuse.sshfs",  "squashfs",   "iso9660",   "udf",       "erofs"};

// Compares whole components, so "/home" is a prefix of "/home/a" but not of "/homework". "/" has
// no components, so it is a prefix of every path, and repeated slashes do not matter.
bool is_component_prefix(std::string_view prefix, std::string_view path) {
  auto a = path_components(prefix);
  auto b = path_components(path);
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Scans the device's udev data file line by line and returns the rest of the first E:ID_FS_TYPE=
// line. It is empty when the file cannot be read or has no such line.
std::string udev_fs_type(const os::DiskHost& host, os::DevNum dev) {
  auto text = host.read_text(host.roots().udev_data + "/b" + dev.text());
  if (!text) return {};
  std::string_view t = *text;
  constexpr std::string_view key = "E:ID_FS_TYPE=";
  size_t pos = 0;
  while (pos < t.size()) {
    size_t end = t.find('\n', pos);
    if (end == std::string_view::npos) end = t.size();
    std::string_view line = t.substr(pos, end - pos);
    if (line.starts_with(key)) return std::string(line.substr(key.size()));
    pos = end + 1;
  }
  return {};
}

// The label is the by-label name whose link resolves to the same place as the source. Names are
// sorted first, so when several links reach one device the first in byte order wins. Empty when
// the source does not resolve.
std::string label_of(const os::DiskHost& host, const std::string& source) {
  auto target = host.real_path(source);
  if (!target) return {};
  const std::string& dir = host.roots().by_label;
  auto names = host.list_dir(dir);
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    if (host.real_path(dir + "/" + n) == target) return decode_udev_name(n);
  }
  return {};
}

}  // namespace

std::optional<os::DevNum> mount_device(const os::DiskHost& host, const MountEntry& m) {
  if (!m.source.starts_with("/dev/")) return std::nullopt;
  if (auto n = host.block_device_number(m.source)) return n;
  // An existing path that is not a block device gives nothing. Only a missing one, like /dev/root,
  // falls back to st_dev, and then only when sysfs has a block folder for that number.
  if (!host.exists(m.source) && sysfs_block_dir(host, m.dev)) return m.dev;
  return std::nullopt;
}

std::vector<VolumeMount> volume_mounts(const os::DiskHost& host, const std::vector<MountEntry>& all) {
  std::vector<VolumeMount> candidates;
  for (const auto& m : all) {
    if (std::find(kNotVolumes.begin(), kNotVolumes.end(), m.fs_type) != kNotVolumes.end()) continue;
    if (auto dev = mount_device(host, m)) candidates.push_back(VolumeMount{m, *dev});
  }
  std::vector<VolumeMount> out;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const MountEntry& m = candidates[i].entry;
    bool hidden = false;
    // Only later candidates are checked, because the last mount on a mount point is the one
    // visible there.
    for (size_t j = i + 1; j < candidates.size() && !hidden; ++j) hidden = candidates[j].entry.mount_point == m.mount_point;
    // A folder of a volume bound elsewhere is the same volume again; a btrfs subvolume (whose
    // root is no folder of another mount's root) is kept.
    bool bind_of_folder = false;
    // Example: /dev/sda2 is mounted with root "/" and again with root "/srv/data". "/" is a
    // component prefix of "/srv/data", so the second is dropped. Roots "/@" and "/@home" share no
    // component prefix, so both stay. Equal roots are never dropped here.
    for (size_t j = 0; j < candidates.size() && !bind_of_folder; ++j) {
      const MountEntry& o = candidates[j].entry;
      bind_of_folder = j != i && o.dev == m.dev && o.root != m.root && is_component_prefix(o.root, m.root);
    }
    if (!hidden && !bind_of_folder) out.push_back(candidates[i]);
  }
  return out;
}

std::vector<MountEntry> read_mounts(const os::DiskHost& host) {
  auto text = host.read_text(host.roots().mountinfo, 16u << 20);
  if (!text) return {};
  return parse_mountinfo(*text);
}

std::string fs_display_name(std::string_view type) {
  if (type == "vfat") return "FAT32";
  if (type == "exfat") return "exFAT";
  if (type == "ntfs" || type == "ntfs3") return "NTFS";
  return std::string(type);
}

// Each \xHH with two hex digits of either case becomes that byte, so "My\x20Disk" gives "My Disk".
// A backslash without x and two hex digits after it, including one too near the end, is copied as
// it is.
std::string decode_udev_name(std::string_view name) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && name.size() - i >= 4 && name[i + 1] == 'x' && hex(name[i + 2]) >= 0 && hex(name[i + 3]) >= 0) {
      out.push_back(static_cast<char>(hex(name[i + 2]) * 16 + hex(name[i + 3])));
      i += 3;
    } else {
      out.push_back(name[i]);
    }
  }
  return out;
}

std::vector<VolumeRecord> list_volumes(const os::DiskHost& host) {
  std::vector<VolumeRecord> out;
  for (const auto& vm : volume_mounts(host, read_mounts(host))) {
    const MountEntry& m = vm.entry;
    auto space = host.space(m.mount_point);
    // A mount point whose space cannot be read is left out of the list.
    if (!space) continue;
    VolumeRecord v;
    v.root = m.mount_point;
    v.label = label_of(host, m.source);
    std::string type = m.fs_type;
    // A FUSE driver (ntfs-3g, exfat-fuse) mounts as "fuseblk"; udev knows what is on the device.
    if (type == "fuseblk" || type.starts_with("fuseblk.")) {
      if (auto probed = udev_fs_type(host, vm.device); !probed.empty()) type = probed;
    }
    v.fs = fs_display_name(type);
    auto disks = volume_disk_numbers(host, vm.device);
    for (const auto& d : disks)
      if (auto p = disk_path(host, d)) v.disks.push_back(*p);
    v.total = space->total;
    v.free = space->free;
    // Removable is judged by the first disk number only, even when that disk has no path in
    // v.disks. A volume with no disks is not removable.
    v.removable = !disks.empty() && disk_is_removable(host, disks.front());
    out.push_back(std::move(v));
  }
  return out;
}

std::optional<size_t> root_for_path(const std::vector<std::string_view>& roots, std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  std::optional<size_t> best;
  for (size_t i = 0; i < roots.size(); ++i) {
    if (!roots[i].starts_with('/') || !is_component_prefix(roots[i], path)) continue;
    // The >= lets a later root of the same length replace an earlier one: roots {"/", "/home",
    // "/home"} with path "/home/a" give index 2.
    if (!best || roots[i].size() >= roots[*best].size()) best = i;
  }
  return best;
}

const VolumeRecord* volume_for_path(const std::vector<VolumeRecord>& volumes, std::string_view path) {
  std::vector<std::string_view> roots;
  for (const auto& v : volumes) roots.push_back(v.root);
  auto i = root_for_path(roots, path);
  return i ? &volumes[*i] : nullptr;
}

IoError empty_path_error() { return IoError::make(IoKind::InvalidInput, "the path is empty"); }

IoResult<std::string> joined_absolute(const os::DiskHost& host, std::string_view path) {
  if (path.empty()) return std::unexpected(empty_path_error());
  if (path.starts_with('/')) return std::string(path);
  auto cwd = host.current_dir();
  if (!cwd) return std::unexpected(cwd.error());
  return *cwd + "/" + std::string(path);
}

std::string lexically_normal(std::string_view absolute_path) {
  std::vector<std::string_view> out;
  for (auto c : path_components(absolute_path)) {
    if (c == ".") continue;
    if (c == "..") {
      // A ".." at the top is dropped, so "/../a" gives "/a", and "/a/./b/../c/" gives "/a/c".
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(c);
  }
  if (out.empty()) return "/";
  std::string s;
  for (auto c : out) {
    s += '/';
    s += c;
  }
  return s;
}

std::optional<std::string> system_disk_path(const os::DiskHost& host) {
  std::string path = host.environment("SystemDrive").value_or("/");
  if (path.empty()) path = "/";
  auto abs = joined_absolute(host, path);
  if (!abs) return std::nullopt;
  // This uses volume_mounts rather than list_volumes, so a mount whose space cannot be read still
  // counts. mounts and roots share indexes, which maps root_for_path's answer back to a device.
  auto mounts = volume_mounts(host, read_mounts(host));
  std::vector<std::string_view> roots;
  for (const auto& m : mounts) roots.push_back(m.entry.mount_point);
  auto i = root_for_path(roots, lexically_normal(*abs));
  if (!i) return std::nullopt;
  auto disks = volume_disk_numbers(host, mounts[*i].device);
  if (disks.empty()) return std::nullopt;
  return disk_path(host, disks.front());
}

}  // namespace dm
