// The answers of the page's `disks`, `targets` and `free_space` commands.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../command_error.hpp"
#include "../os/disk_host.hpp"
#include "disk_record.hpp"

namespace dm {

struct DiskEntry {
  std::string path;
  std::string name;
  uint64_t size = 0;
  std::string bus;  // the BusKind word
  bool removable = false;
  bool system = false;
  std::string serial;
  std::vector<std::string> letters;  // the roots of the disk's volumes
  std::vector<std::string> fs;
  std::optional<uint64_t> used;  // absent when no volume lies on the disk
  bool operator==(const DiskEntry&) const = default;
};

struct TargetEntry {
  std::string root;
  std::string label;
  std::string fs;
  uint64_t total = 0;
  uint64_t free = 0;
  bool removable = false;
  bool on_source = false;
  // Where the program's folders go for the user who runs it (the root, or the home on the
  // volume that holds it), and whether the user may write there at all; for `free_space`,
  // whether the user may write in the folder asked about.
  std::string folder;
  bool writable = true;
  bool operator==(const TargetEntry&) const = default;
};

// The name a user recognises a disk by: vendor and product, the product alone when it already
// begins with the vendor, the path when both are empty.
std::string disk_display_name(std::string_view vendor, std::string_view product, std::string_view path);

// One entry per disk of a known size, in the order given.
std::vector<DiskEntry> disk_entries(const std::vector<DiskRecord>& disks, const std::vector<VolumeRecord>& volumes);

TargetEntry target_entry(const VolumeRecord& v, const std::optional<std::string>& source);

std::vector<DiskEntry> run_disks(const os::DiskHost& host);
std::vector<TargetEntry> run_targets(const os::DiskHost& host, const std::optional<std::string>& source);
std::expected<TargetEntry, CommandError> run_free_space(const os::DiskHost& host, std::string_view path,
                                                        const std::optional<std::string>& source);

}  // namespace dm
