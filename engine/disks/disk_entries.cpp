#include "disk_entries.hpp"

#include <algorithm>

#include "../bytes.hpp"
#include "destination_check.hpp"
#include "device_text.hpp"
#include "disk_list.hpp"
#include "volume_list.hpp"
#include "write_place.hpp"

namespace dm {
namespace {

bool holds(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Trailing separators go, but the root folder stays "/" rather than becoming empty.
std::string root_label(std::string_view root) {
  while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) root.remove_suffix(1);
  return std::string(root);
}

}  // namespace

std::string disk_display_name(std::string_view vendor_in, std::string_view product_in, std::string_view path) {
  std::string vendor = clean_device_text(vendor_in);
  std::string product = clean_device_text(product_in);
  if (!vendor.empty()) {
    if (product.starts_with(vendor)) return product;
    return vendor + " " + product;
  }
  if (!product.empty()) return product;
  return std::string(path);
}

std::vector<DiskEntry> disk_entries(const std::vector<DiskRecord>& disks, const std::vector<VolumeRecord>& volumes) {
  std::vector<DiskEntry> out;
  for (const DiskRecord& d : disks) {
    if (d.size == 0) continue;
    DiskEntry e;
    e.path = d.path;
    e.name = disk_display_name(d.vendor, d.product, d.path);
    e.size = d.size;
    e.bus = std::string(bus_word(d.bus));
    e.removable = d.removable;
    e.system = d.system;
    e.serial = d.serial;
    for (const VolumeRecord& v : volumes) {
      if (!holds(v.disks, d.path)) continue;
      e.letters.push_back(root_label(v.root));
      if (!v.fs.empty()) e.fs.push_back(v.fs);
      uint64_t used = v.free > v.total ? 0 : v.total - v.free;
      e.used = saturating_add(e.used.value_or(0), used);
    }
    out.push_back(std::move(e));
  }
  return out;
}

TargetEntry target_entry(const VolumeRecord& v, const std::optional<std::string>& source) {
  return TargetEntry{v.root, v.label, v.fs, v.total, v.free, v.removable, source && holds(v.disks, *source), v.root, true};
}

std::vector<DiskEntry> run_disks(const os::DiskHost& host) {
  auto volumes = list_volumes(host);
  auto disks = list_disks(host);
  return disk_entries(disks, volumes);
}

std::vector<TargetEntry> run_targets(const os::DiskHost& host, const std::optional<std::string>& source) {
  std::vector<TargetEntry> out;
  auto volumes = list_volumes(host);
  for (const auto& v : volumes) {
    TargetEntry t = target_entry(v, source);
    WritePlace place = write_place(host, volumes, v);
    t.folder = std::move(place.folder);
    t.writable = place.writable;
    out.push_back(std::move(t));
  }
  return out;
}

std::expected<TargetEntry, CommandError> run_free_space(const os::DiskHost& host, std::string_view path,
                                                        const std::optional<std::string>& source) {
  auto joined = joined_absolute(host, path);
  if (!joined) return std::unexpected(error_from_io(joined.error()));
  // The folder's real place, symbolic links followed: a link to a USB stick must report the
  // stick's free space, not that of the folder the link sits in.
  std::string where = lexically_normal(*joined);
  if (auto place = host.locate(*joined)) where = place->existing;
  auto volumes = list_volumes(host);
  const VolumeRecord* v = volume_for_path(volumes, where);
  if (!v) return std::unexpected(CommandError{codes::not_found, {}});
  TargetEntry t = target_entry(*v, source);
  t.folder = write_place(host, volumes, *v).folder;
  // The folder itself, or where it would be made, decides: the user picked it, not the root.
  t.writable = host.writable(where);
  // What lies between the folder and its disks (a link, a bind mount, an overlay whose upper
  // layer is on the source) is judged as the copy and the save will judge it.
  if (source && !t.on_source) {
    auto c = check_destination(host, path, source);
    t.on_source = !c && c.error().code == codes::destination_on_source;
  }
  return t;
}

}  // namespace dm
