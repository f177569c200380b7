#include "destination_check.hpp"

#include <algorithm>

#include "block_topology.hpp"
#include "volume_list.hpp"

namespace dm {
namespace {

using Numbers = std::vector<os::DevNum>;

void add_device(const os::DiskHost& host, os::DevNum dev, Numbers& out) {
  out.push_back(dev);
  for (const auto& d : volume_disk_numbers(host, dev)) out.push_back(d);
}

// Every block device the file system `fs` (an st_dev) and the path's real place may be on.
// For most file systems st_dev is the block device itself; btrfs and FUSE file systems have
// a number of their own, so the mounts are asked too.
Numbers devices_under(const os::DiskHost& host, const os::PathPlace& place, const std::vector<MountEntry>& mounts) {
  Numbers out;
  if (place.block) add_device(host, *place.block, out);
  add_device(host, place.fs, out);
  for (const auto& m : mounts) {
    if (m.dev != place.fs) continue;
    if (auto dev = mount_device(host, m)) add_device(host, *dev, out);
  }
  std::vector<std::string_view> roots;
  for (const auto& m : mounts) roots.push_back(m.mount_point);
  if (auto i = root_for_path(roots, place.existing))
    if (auto dev = mount_device(host, mounts[*i])) add_device(host, *dev, out);
  return out;
}

// Whether the place lies on any disk under the source device `source`.
bool lands_on_source(const os::DiskHost& host, const os::PathPlace& place, const std::vector<MountEntry>& mounts,
                     os::DevNum source) {
  Numbers source_devices;
  add_device(host, source, source_devices);
  for (const auto& d : devices_under(host, place, mounts)) {
    if (std::find(source_devices.begin(), source_devices.end(), d) != source_devices.end()) return true;
  }
  return false;
}

std::unexpected<CommandError> refused() { return std::unexpected(CommandError{codes::destination_on_source, {}}); }

}  // namespace

std::expected<void, CommandError> check_destination(const os::DiskHost& host, std::string_view destination,
                                                    const std::optional<std::string>& source) {
  if (!source) return {};
  auto joined = joined_absolute(host, destination);
  if (!joined) return std::unexpected(error_from_io(joined.error()));
  std::string absolute = lexically_normal(*joined);
  if (absolute == *source) return refused();

  auto mounts = read_mounts(host);
  // The volume the path names by its text. The free space is not asked for: a dying source
  // disk may not answer it, and its volumes must still count.
  auto volumes = volume_mounts(host, mounts);
  std::vector<std::string_view> roots;
  for (const auto& v : volumes) roots.push_back(v.entry.mount_point);
  if (auto i = root_for_path(roots, absolute)) {
    for (const auto& d : volume_disk_numbers(host, volumes[*i].device))
      if (disk_path(host, d) == *source) return refused();
  }

  // The real place: links, "..", bind mounts and FUSE mounts all resolved to device numbers.
  auto source_dev = host.block_device_number(*source);
  if (!source_dev) return {};
  auto place = host.locate(*joined);
  if (!place) return std::unexpected(error_from_io(place.error()));
  if (lands_on_source(host, *place, mounts, *source_dev)) return refused();
  return {};
}

std::expected<void, CommandError> check_opened_destination(const os::DiskHost& host, const os::PathPlace& place,
                                                           const std::optional<std::string>& source) {
  if (!source) return {};
  auto source_dev = host.block_device_number(*source);
  if (!source_dev) return {};
  if (lands_on_source(host, place, read_mounts(host), *source_dev)) return refused();
  return {};
}

}  // namespace dm
