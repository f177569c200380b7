#include "scan_source.hpp"

#include <algorithm>

#include "engine/disks/disk_list.hpp"
#include "engine/imaging/mapfile.hpp"
#include "engine/os/file.hpp"

namespace dm::command {
namespace {

// The identity lines follow the header line; a mapfile of a failing disk may be many
// megabytes of block lines below them, which are not needed here.
constexpr uint64_t kHeadBytes = 64 * 1024;

imaging::SourceIdentity recorded_source(const std::string& image) {
  auto file = os::File::open_read_only(imaging::mapfile_path(image));
  if (!file) return {};
  auto info = file->info();
  if (!info || info->type != os::FileType::Regular) return {};
  auto head = os::read_to_end(*file, kHeadBytes, os::Overlong::Cut);
  if (!head) return {};
  // A line cut at the limit is no line: it could read as a damaged "# source" line.
  if (head->size() == kHeadBytes) head->resize(head->rfind('\n') == std::string::npos ? 0 : head->rfind('\n') + 1);
  return imaging::parse_identity_comments(*head);
}

}  // namespace

ScanOrigin scan_origin_of(const std::string& image) {
  ScanOrigin origin;
  auto id = os::identify_path(image);
  if (!id) return origin;
  if (id->kind == os::PathKind::BlockDevice) {
    origin.disk = id->real.empty() ? image : id->real;
  } else if (id->kind == os::PathKind::Regular) {
    origin.image = id->key;
    origin.recorded = recorded_source(image);
  }
  return origin;
}

std::vector<std::string> disks_to_avoid(const Shared& shared, const ScanOrigin& origin,
                                        const std::optional<std::string>& page_disk, const os::DiskHost& host) {
  std::vector<std::string> disks;
  auto add = [&disks](const std::string& d) {
    if (!d.empty() && std::find(disks.begin(), disks.end(), d) == disks.end()) disks.push_back(d);
  };
  if (origin.disk) add(*origin.disk);
  if (origin.image) {
    if (auto copied = shared.copy_source(*origin.image)) add(*copied);
    if (origin.recorded.recorded()) {
      for (const DiskRecord& disk : list_disks(host))
        if (imaging::identity_names_disk(origin.recorded, disk)) add(disk.path);
    }
  }
  if (page_disk) add(*page_disk);
  return disks;
}

}  // namespace dm::command
