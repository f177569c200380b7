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

// Overlays over overlays are followed this deep; a deeper stack (or a loop of them, which the
// kernel would not mount) is judged by what was found on the way.
constexpr int kMaxLayers = 8;

void add_devices_under(const os::DiskHost& host, const os::PathPlace& place, const std::vector<MountEntry>& mounts,
                       int depth, Numbers& out);

void add_mount(const os::DiskHost& host, const MountEntry& m, const std::vector<MountEntry>& mounts, int depth,
               Numbers& out);

// An overlay writes into its upper and work folders, which lie on other file systems: every
// copy-up and every new file lands there. Each is judged as a destination is: by the mount
// that holds its path's text (which needs no right to look inside), and by its real place
// where this user may walk to it. A folder named in another mount namespace adds what its
// text finds.
void add_overlay_layers(const os::DiskHost& host, const MountEntry& m, const std::vector<MountEntry>& mounts,
                        int depth, Numbers& out) {
  if (depth >= kMaxLayers) return;
  std::vector<std::string_view> roots;
  for (const auto& e : mounts) roots.push_back(e.mount_point);
  for (const std::string* dir : {&m.upper_dir, &m.work_dir}) {
    if (dir->empty() || dir->front() != '/') continue;
    if (auto i = root_for_path(roots, *dir)) add_mount(host, mounts[*i], mounts, depth + 1, out);
    if (auto place = host.locate(*dir)) add_devices_under(host, *place, mounts, depth + 1, out);
  }
}

void add_mount(const os::DiskHost& host, const MountEntry& m, const std::vector<MountEntry>& mounts, int depth,
               Numbers& out) {
  if (auto dev = mount_device(host, m)) add_device(host, *dev, out);
  add_overlay_layers(host, m, mounts, depth, out);
}

// Every block device the file system `fs` (an st_dev) and the path's real place may be on.
// For most file systems st_dev is the block device itself; btrfs, FUSE and overlay file
// systems have a number of their own, so the mounts are asked too, and an overlay's layers
// that take its writes are followed down.
void add_devices_under(const os::DiskHost& host, const os::PathPlace& place, const std::vector<MountEntry>& mounts,
                       int depth, Numbers& out) {
  if (place.block) add_device(host, *place.block, out);
  add_device(host, place.fs, out);
  for (const auto& m : mounts) {
    if (m.dev == place.fs) add_mount(host, m, mounts, depth, out);
  }
  std::vector<std::string_view> roots;
  for (const auto& m : mounts) roots.push_back(m.mount_point);
  if (auto i = root_for_path(roots, place.existing)) add_mount(host, mounts[*i], mounts, depth, out);
}

Numbers devices_under(const os::DiskHost& host, const os::PathPlace& place, const std::vector<MountEntry>& mounts) {
  Numbers out;
  add_devices_under(host, place, mounts, 0, out);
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
