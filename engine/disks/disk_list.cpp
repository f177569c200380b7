/*
 * Lists whole disks from sysfs. Each /sys/block name is filtered by is_listed_disk, sorted by
 * disk_name_less, capped at kMaxListedDisks and turned into a DiskRecord by query_disk. Names are
 * recognised and ordered through parse_disk_name, which splits them into a kind prefix, drive
 * letters and numbers. query_disk reads size and the removable flag, then vendor, model and serial
 * from files that differ by kind, and takes the bus from the resolved sysfs device path.
 */
#include "disk_list.hpp"

#include <algorithm>
#include <tuple>

#include "../bytes.hpp"
#include "block_topology.hpp"
#include "device_text.hpp"
#include "path_components.hpp"
#include "sysfs_text.hpp"
#include "volume_list.hpp"

namespace dm {
namespace {

// A parsed name carries letters (sd, hd, vd, xvd) or numbers (mmcblk, loop, nvme), never both, so
// comparing whole tuples stays within one kind's shape.
struct DiskName {
  std::string_view prefix;
  std::string_view letters;       // the "ab" of "sdab"
  std::vector<uint64_t> numbers;  // the 0 and 1 of "nvme0n1"
};

// An empty rest fails, so a bare prefix such as "sd" is no disk name.
bool all_of(std::string_view s, bool (*pred)(char)) {
  return !s.empty() && std::all_of(s.begin(), s.end(), pred);
}
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

std::optional<DiskName> parse_disk_name(std::string_view name) {
  // "xvd" before "vd": the longer prefix must win.
  for (std::string_view p : {"xvd", "vd", "hd", "sd"}) {
    // A digit in the rest fails is_lower, so partitions such as "sda1" are turned away here.
    if (name.starts_with(p) && all_of(name.substr(p.size()), is_lower)) return DiskName{p, name.substr(p.size()), {}};
  }
  for (std::string_view p : {"mmcblk", "loop"}) {
    if (!name.starts_with(p)) continue;
    if (auto n = parse_decimal(name.substr(p.size()))) return DiskName{p, {}, {*n}};
  }
  // "nvme0n1" gives rest "0n1", controller 0 and namespace 1, numbers {0, 1}; "nvme0n1p2" fails
  // because "1p2" is no decimal.
  if (name.starts_with("nvme")) {
    std::string_view rest = name.substr(4);
    size_t n = rest.find('n');
    if (n == std::string_view::npos) return std::nullopt;
    auto ctrl = parse_decimal(rest.substr(0, n));
    auto ns = parse_decimal(rest.substr(n + 1));
    if (ctrl && ns) return DiskName{"nvme", {}, {*ctrl, *ns}};
  }
  return std::nullopt;
}

std::string attr_text(const os::DiskHost& host, const std::string& path) {
  auto t = host.read_text(path, 4096);
  return t ? clean_device_text(*t) : std::string();
}

// A USB disk's serial is the USB device's own, a few folders above the block device.
std::string usb_serial(const os::DiskHost& host, const std::string& block_dir, const std::string& sysfs_root) {
  std::string dir = block_dir;
  // Each pass drops the last path component, stopping at or above the sysfs root or after 32
  // levels; the first folder holding idVendor is taken as the USB device and its serial read, even
  // if empty.
  for (int i = 0; i < 32; ++i) {
    size_t slash = dir.find_last_of('/');
    if (slash == std::string::npos || slash == 0) break;
    dir.resize(slash);
    if (dir.size() <= sysfs_root.size()) break;
    if (host.exists(dir + "/idVendor")) return attr_text(host, dir + "/serial");
  }
  return {};
}

}  // namespace

bool is_whole_disk_name(std::string_view name) { return parse_disk_name(name).has_value(); }

// Recognised names sort before unrecognised ones, and two unrecognised names fall back to natural
// order. Recognised names compare by prefix text, then letter count ("sdz" has 1, "sdaa" 2), then
// letters, then the numbers element by element.
bool disk_name_less(std::string_view a, std::string_view b) {
  auto x = parse_disk_name(a);
  auto y = parse_disk_name(b);
  if (!x || !y) {
    if (x || y) return x.has_value();
    return natural_name_less(a, b);
  }
  return std::tuple(x->prefix, x->letters.size(), x->letters, x->numbers) <
         std::tuple(y->prefix, y->letters.size(), y->letters, y->numbers);
}

// Checks run in priority order, so a USB component wins even for an NVMe or ATA disk behind it.
// Components match by prefix ("usb1", "ata3"), but "virtual" must match a whole component.
BusKind bus_from_sysfs_path(std::string_view name, std::string_view device_path) {
  auto parts = path_components(device_path);
  auto has = [&](std::string_view prefix) {
    return std::any_of(parts.begin(), parts.end(), [&](std::string_view c) { return c.starts_with(prefix); });
  };
  if (has("usb")) return BusKind::Usb;
  if (name.starts_with("nvme") || has("nvme")) return BusKind::Nvme;
  if (name.starts_with("mmcblk")) return BusKind::Sd;
  if (has("ata")) return BusKind::Sata;
  if (has("virtio") || has("xen") || has("vbd-") ||
      std::find(parts.begin(), parts.end(), std::string_view("virtual")) != parts.end())
    return BusKind::Virtual;
  if (name.starts_with("sd")) return BusKind::Scsi;
  return BusKind::Other;
}

std::optional<DiskRecord> query_disk(const os::DiskHost& host, const std::string& name,
                                     const std::optional<std::string>& system_path) {
  auto parsed = parse_disk_name(name);
  if (!parsed) return std::nullopt;
  const std::string& sysfs = host.roots().sysfs;
  std::string sys = sysfs + "/block/" + name;
  auto real = host.real_path(sys);
  if (!real) return std::nullopt;
  // rel is made relative to the resolved sysfs root, so the bus check sees "devices/..." even when
  // sysfs itself sits behind a link; without that prefix rel stays the full resolved path.
  std::string sysfs_real = host.real_path(sysfs).value_or(sysfs);
  std::string_view rel = *real;
  if (rel.starts_with(sysfs_real + "/")) rel.remove_prefix(sysfs_real.size() + 1);

  DiskRecord d;
  d.path = "/dev/" + name;
  // A size that overflows 64 bits becomes 0, the same as unknown, and disk_entries then leaves the
  // disk out.
  if (auto t = host.read_text(sys + "/size", 64)) {
    // sysfs counts 512-byte units whatever the sector size.
    if (auto sectors = parse_decimal(trim_sysfs_value(*t))) d.size = checked_mul(*sectors, 512).value_or(0);
  }
  if (auto t = host.read_text(sys + "/removable", 64)) d.removable = trim_sysfs_value(*t) == "1";
  d.bus = bus_from_sysfs_path(name, rel);

  std::string_view kind = parsed->prefix;
  if (kind == "sd" || kind == "hd") {
    d.vendor = attr_text(host, sys + "/device/vendor");
    d.product = attr_text(host, sys + "/device/model");
    // libata fills the SCSI vendor field with "ATA"; the real maker is in the model text.
    if (d.vendor == "ATA") d.vendor.clear();
    if (d.bus == BusKind::Usb) d.serial = usb_serial(host, *real, sysfs_real);
    // Non-USB disks, and USB disks whose device gave no serial, fall back to the VPD page 0x80,
    // read as raw bytes.
    if (d.serial.empty()) {
      if (auto page = host.read_text(sys + "/device/vpd_pg80", 4096)) {
        d.serial = vpd_serial(std::span(reinterpret_cast<const uint8_t*>(page->data()), page->size()));
      }
    }
  } else if (kind == "nvme") {
    d.product = attr_text(host, sys + "/device/model");
    d.serial = attr_text(host, sys + "/device/serial");
  } else if (kind == "mmcblk") {
    d.product = attr_text(host, sys + "/device/name");
    d.serial = attr_text(host, sys + "/device/serial");
  } else if (kind == "vd") {
    d.serial = attr_text(host, sys + "/serial");
  }
  // The system flag needs an exact match of "/dev/NAME" with the system disk's path.
  d.system = system_path && *system_path == d.path;
  return d;
}

bool is_listed_disk(const os::DiskHost& host, const std::string& name) {
  if (!is_whole_disk_name(name)) return false;
  const std::string dir = host.roots().sysfs + "/block/" + name;
  if (!host.exists(dir)) return false;
  // Paths of a multipath NVMe namespace are hidden behind the namespace's own entry.
  if (auto h = host.read_text(dir + "/hidden", 64); h && trim_sysfs_value(*h) == "1") return false;
  // An unused loop device is an empty slot, not a disk.
  if (name.starts_with("loop")) {
    auto backing = host.read_text(dir + "/loop/backing_file", 8192);
    // A loop device with no backing_file, or an empty one, has no file attached.
    if (!backing || trim_sysfs_value(*backing).empty()) return false;
  }
  return true;
}

std::vector<DiskRecord> list_disks(const os::DiskHost& host) {
  auto system = system_disk_path(host);
  const std::string block = host.roots().sysfs + "/block/";
  std::vector<std::string> names;
  for (auto& n : host.list_dir(block)) {
    if (is_listed_disk(host, n)) names.push_back(std::move(n));
  }
  std::sort(names.begin(), names.end(), disk_name_less);
  // The cap applies after sorting, so the last names in disk_name_less order go; query_disk may
  // drop more, so fewer than the cap can come back.
  if (names.size() > kMaxListedDisks) names.resize(kMaxListedDisks);
  std::vector<DiskRecord> out;
  for (const auto& n : names)
    if (auto d = query_disk(host, n, system)) out.push_back(std::move(*d));
  return out;
}

}  // namespace dm
