// FAT12/16/32 and exFAT volumes for dm-inspect list and cat.
#include "engine/fat/fat_volume.hpp"
#include "engine/fat/fat_walk.hpp"
#include "volumes.hpp"

namespace dm::inspect {
namespace {

// A partition that fat::open_fat_volume rejects comes back unopened, which list reports as
// unsupported; only a failed listing becomes an error, and that ends the listing.
IoResult<InspectVolume> open_fat(const std::shared_ptr<const Source>& image, const Partition& p,
                                 const InspectOptions& o) {
  auto opened = fat::open_fat_volume(WindowSource(image, p.start, p.len));
  if (!opened) return InspectVolume{};
  auto volume = std::make_shared<fat::FatVolume>(std::move(opened->volume));
  auto listing = fat::build_fat_listing(*volume, o.catalogue);
  if (!listing) return std::unexpected(listing.error());
  InspectVolume v;
  v.opened = true;
  v.fs = fat::fat_kind_name(volume->geometry().kind);
  v.listing = std::move(*listing);
  v.fallbacks = std::move(opened->fallbacks);
  // Moved last: the lines above read through volume, which is empty after this move.
  v.reader = std::move(volume);
  return v;
}

// One opener serves all three partition labels.
const VolumeOpener fat_opener({"FAT32", "FAT12/16", "exFAT"}, open_fat);

}  // namespace
}  // namespace dm::inspect
