#include <cstdint>
#include <string_view>

#include "engine/disks/mountinfo.hpp"
#include "engine/disks/volume_list.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto mounts = dm::parse_mountinfo(text);
  for (const auto& m : mounts) {
    std::vector<std::string_view> roots = {m.mount_point, m.root};
    (void)dm::root_for_path(roots, m.source);
    (void)dm::lexically_normal(m.mount_point);
    // An overlay's layers are paths the destination check looks up by their text.
    (void)dm::root_for_path(roots, m.upper_dir);
    (void)dm::root_for_path(roots, m.work_dir);
  }
  (void)dm::decode_udev_name(text);
  return 0;
}
