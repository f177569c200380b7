// The deep search: every 512-byte step of the image is tested for the first bytes of the ten
// families, and each candidate that no file system already lists is handed to its format
// check, which confirms it and finds its end.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "../cancel_flag.hpp"
#include "../io_error.hpp"
#include "../listing.hpp"
#include "../progress.hpp"
#include "../source.hpp"
#include "carve_hit.hpp"

namespace dm {

// A file-system volume listed before the deep search, where it lies in the image.
struct ListedVolume {
  uint64_t offset = 0;        // the volume's first byte in the image
  uint64_t cluster_size = 0;  // turns NTFS runs into bytes; unused for extent data
  const VolumeListing* listing = nullptr;
};

// Ascending, without repeats: the image offsets at which a listed file's data begins.
std::vector<uint64_t> known_starts(std::span<const ListedVolume> volumes);

struct CarveScanResult {
  std::vector<CarveHit> finds;  // ascending offsets
  uint64_t scanned = 0;         // bytes of the image gone through
  bool cancelled = false;
};

// A read error of the image while a buffer is filled ends the scan with that error; reads
// inside the format checks never do.
IoResult<CarveScanResult> carve_scan(const WindowSource& image, std::span<const uint64_t> known_starts,
                                     const CancelFlag& cancel, const ProgressFn& progress);

}  // namespace dm
