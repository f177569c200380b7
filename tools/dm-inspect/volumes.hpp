// How dm-inspect opens the volumes of an image: each file-system reader registers an opener
// for its kinds ("NTFS", "FAT32", "FAT12/16", "exFAT"), the deep search one under "carved".
#pragma once

#include <cerrno>
#include <cstdio>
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
  // The file system as its reader found it: "NTFS", or the kind a FAT boot sector gave
  // ("FAT12", "FAT16", "FAT32", "exFAT"), never the partition's label "FAT12/16".
  std::string fs;
  VolumeListing listing;
  std::vector<Fallback> fallbacks;
  uint64_t damaged_records = 0;
  std::shared_ptr<const EntryReader> reader;
  // NTFS only: the deep search needs it to place the volume's runs; 0 for the other kinds.
  uint64_t cluster_size = 0;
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

// A kind without a reader in this build gives an unopened volume, as an unsupported one would.
inline IoResult<InspectVolume> open_partition(const std::shared_ptr<const Source>& image, const Partition& p,
                                              const InspectOptions& o) {
  auto it = volume_openers().find(std::string(fs_kind_name(p.fs_kind)));
  if (it == volume_openers().end()) return InspectVolume{};
  return it->second(image, p, o);
}

// The volume `list` numbers `number`; unopened when the image has no such partition.
inline IoResult<InspectVolume> open_volume_number(const std::shared_ptr<const Source>& image, uint32_t number,
                                                  const InspectOptions& o) {
  auto parts = detect_partitions(*image, DetectDepth::Copy);
  if (!parts) return std::unexpected(parts.error());
  for (const Partition& p : *parts)
    if (p.number == number) return open_partition(image, p, o);
  return InspectVolume{};
}

class FileSink final : public DataSink {
 public:
  explicit FileSink(std::FILE* f) : f_(f) {}
  IoStatus write(Bytes piece) override {
    // An empty piece may carry no buffer at all, and fwrite must not be handed a null one.
    if (piece.empty()) return {};
    if (std::fwrite(piece.data(), 1, piece.size(), f_) != piece.size()) return os_fail(EIO);
    return {};
  }

 private:
  std::FILE* f_;
};

}  // namespace dm::inspect
