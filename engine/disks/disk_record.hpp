// The records of the machine's physical disks and mounted volumes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dm {

enum class BusKind : uint8_t { Usb = 0, Sata = 1, Nvme = 2, Sd = 3, Scsi = 4, Virtual = 5, Other = 6 };

inline std::string_view bus_word(BusKind b) {
  switch (b) {
    case BusKind::Usb: return "usb";
    case BusKind::Sata: return "sata";
    case BusKind::Nvme: return "nvme";
    case BusKind::Sd: return "sd";
    case BusKind::Scsi: return "scsi";
    case BusKind::Virtual: return "virtual";
    case BusKind::Other: return "other";
  }
  return "other";
}

struct DiskRecord {
  std::string path;  // /dev/NAME
  std::string vendor;
  std::string product;
  std::string serial;
  uint64_t size = 0;  // 0 when unknown
  bool removable = false;
  bool system = false;
  BusKind bus = BusKind::Other;
  bool operator==(const DiskRecord&) const = default;
};

struct VolumeRecord {
  std::string root;  // the mount point
  std::string label;
  std::string fs;
  std::vector<std::string> disks;  // device paths of the disks that hold the volume
  uint64_t total = 0;
  uint64_t free = 0;
  bool removable = false;
  bool operator==(const VolumeRecord&) const = default;
};

}  // namespace dm
