// The NTFS reader behind `dm-inspect list` and `cat`.
#include "engine/ntfs/catalog.hpp"
#include "engine/ntfs/mft.hpp"
#include "engine/ntfs/volume.hpp"
#include "volumes.hpp"

namespace dm::inspect {
namespace {

IoResult<InspectVolume> open_ntfs(const std::shared_ptr<const Source>& image, const Partition& p,
                                  const InspectOptions& o) {
  InspectVolume v;
  auto opened = open_ntfs_volume(WindowSource(image, p.start, p.len));
  // A partition that does not open as NTFS comes back unopened, which list shows as unsupported,
  // not as an error.
  if (!opened) return v;
  auto scan = read_mft_entries(opened->volume, nullptr);
  // A failed MFT scan is an error and ends the listing.
  if (!scan) return std::unexpected(scan.error());
  v.opened = true;
  v.fs = "NTFS";
  v.listing = build_ntfs_listing(std::move(scan->entries), o.catalogue, scan->lost);
  v.fallbacks = opened->fallbacks;
  v.damaged_records = scan->damaged;
  // Read here because opened->volume is moved into the reader on the next line.
  v.cluster_size = opened->volume.boot().cluster_size;
  v.reader = std::make_shared<NtfsVolume>(std::move(opened->volume));
  return v;
}

const VolumeOpener ntfs_opener({"NTFS"}, open_ntfs);

}  // namespace
}  // namespace dm::inspect
