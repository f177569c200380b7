#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/disks/device_text.hpp"
#include "engine/disks/disk_entries.hpp"
#include "engine/disks/disk_list.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)dm::vpd_serial(std::span(data, size));
  std::string clean = dm::clean_device_text(text);
  // Cleaning what is already clean changes nothing: the result is valid UTF-8, holds no NUL and
  // has no white space at either end, or a second cleaning would alter it.
  if (dm::clean_device_text(clean) != clean) std::abort();
  size_t half = text.size() / 2;
  (void)dm::disk_display_name(text.substr(0, half), text.substr(half), "/dev/sda");
  (void)dm::is_whole_disk_name(text);
  (void)dm::disk_name_less(text.substr(0, half), text.substr(half));
  (void)dm::bus_from_sysfs_path(text.substr(0, half), text.substr(half));
  return 0;
}
