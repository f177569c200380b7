/*
 * Sends disk paths, meaning paths with a block device number, through the disk helper; other paths
 * are opened directly and get no SMART result.
 */
#include "disk_access.hpp"

#include "../health/ata_pass_through.hpp"
#include "../os/disk_host.hpp"
#include "../source_from_file.hpp"

namespace dm::helper {

// A path counts as a disk only when the host gives it a block device number.
bool is_disk_path(const std::string& path) { return os::DiskHost().block_device_number(path).has_value(); }

IoResult<DeviceSource> open_disk_source(DiskHelperClient& helper, const std::string& path, bool direct) {
  if (!is_disk_path(path)) return open_source(path, direct);
  auto file = helper.open(path, direct);
  if (!file) return std::unexpected(file.error());
  return source_from_file(std::move(*file), direct);
}

std::optional<SmartResult> disk_smart(DiskHelperClient& helper, const std::string& path) {
  if (!is_disk_path(path)) return std::nullopt;
  auto smart = helper.health(path);
  // A helper failure still yields a present result carrying the mapped reason; nullopt is kept for
  // paths that are not disks.
  if (!smart) return SmartResult(std::unexpected(smart_error_from_io(smart.error())));
  return *smart;
}

}  // namespace dm::helper
