/*
 * Decides which paths the helper may open. The path must be exactly /dev/NAME with a plain name,
 * and NAME must be a disk the disk list accepts. Its sysfs dev file must also give a device
 * number, and querying the disk must succeed. Each refusal is an InvalidInput error quoting the
 * path.
 */
#include "whole_disk.hpp"

#include "../disks/block_topology.hpp"
#include "../disks/disk_list.hpp"
#include "../disks/sysfs_text.hpp"

namespace dm::helper {
namespace {

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}

// Quotes at most 256 bytes, and turns control bytes into '?' so a newline in a path cannot split
// the message.
std::unexpected<IoError> refuse(std::string_view path, std::string_view why) {
  std::string shown(path.substr(0, 256));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return io_fail(IoKind::InvalidInput, "\"" + shown + "\" " + std::string(why));
}

}  // namespace

std::optional<std::string_view> dev_node_name(std::string_view path) {
  constexpr std::string_view kDev = "/dev/";
  if (!path.starts_with(kDev)) return std::nullopt;
  std::string_view name = path.substr(kDev.size());
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return std::nullopt;
  for (char c : name)
    if (!name_char(c)) return std::nullopt;
  return name;
}

std::expected<WholeDisk, IoError> find_whole_disk(const os::DiskHost& host, std::string_view path) {
  auto name = dev_node_name(path);
  if (!name) return refuse(path, "is not a disk node in /dev");
  const std::string n(*name);
  if (!is_listed_disk(host, n)) return refuse(path, "is not a whole disk");
  // Read fresh for each request; the number is returned so the opened node can be checked against
  // it.
  auto dev_text = host.read_text(host.roots().sysfs + "/block/" + n + "/dev", 64);
  auto number = dev_text ? parse_dev_number(trim_sysfs_value(*dev_text)) : std::nullopt;
  if (!number) return refuse(path, "is not a whole disk");
  auto record = query_disk(host, n, std::nullopt);
  if (!record) return refuse(path, "is not a whole disk");
  return WholeDisk{"/dev/" + n, *number, record->bus};
}

}  // namespace dm::helper
