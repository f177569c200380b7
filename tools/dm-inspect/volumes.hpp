// How dm-inspect opens the volumes of an image: each file-system reader registers an opener
// for its kinds ("NTFS", "FAT32", "FAT12/16", "exFAT"), the deep search one under "carved".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_reader.hpp"
#include "engine/io_error.hpp"
#include "engine/listing.hpp"
#include "engine/partition.hpp"
#include "engine/source.hpp"

namespace dm::inspect {

struct InspectVolume {
  bool opened = false;  // false: the volume cannot be read ("unsupported")
  VolumeListing listing;
  std::vector<Fallback> fallbacks;
  uint64_t damaged_records = 0;
  std::shared_ptr<const EntryReader> reader;
};

struct InspectOptions {
  CatalogueOptions catalogue;
  std::string carved_dir = "CARVED";
};

// image: the whole image; partition: where the volume lies. A read error ends the listing.
using VolumeOpenFn = std::function<IoResult<InspectVolume>(const std::shared_ptr<const Source>& image,
                                                           const Partition& partition,
                                                           const InspectOptions& options)>;

inline std::map<std::string, VolumeOpenFn>& volume_openers() {
  static std::map<std::string, VolumeOpenFn> table;
  return table;
}

struct VolumeOpener {
  VolumeOpener(std::initializer_list<std::string_view> kinds, VolumeOpenFn fn) {
    for (auto k : kinds) volume_openers()[std::string(k)] = fn;
  }
};

}  // namespace dm::inspect
