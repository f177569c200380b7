// An opened NTFS volume: its geometry, where its $MFT lies, and the reader of its files.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "../entry_reader.hpp"
#include "../listing.hpp"
#include "../source.hpp"
#include "attribute.hpp"
#include "boot.hpp"
#include "resident_value.hpp"

namespace dm {

// What opening a volume finds: the geometry and the $MFT's unnamed $DATA attributes
// (ascending start VCN), with the redundant copies that had to stand in. The catalogue and
// the imaging planner both locate the $MFT through this one path.
struct MftLocation {
  NtfsBoot boot;
  std::vector<NtfsAttribute> mft_attrs;
  std::vector<Fallback> fallbacks;
};

// None when neither boot sector is usable, record 0 and its mirror are both refused, a read
// fails, or the $MFT has no data of at least one record.
std::optional<MftLocation> locate_mft(const Source& window);

class NtfsVolume final : public EntryReader {
 public:
  NtfsVolume(WindowSource window, NtfsBoot boot, std::vector<NtfsAttribute> mft_attrs)
      : window_(std::move(window)),
        boot_(boot),
        mft_attrs_(std::move(mft_attrs)),
        mft_records_(mft_record_source(window_, boot_.cluster_size, mft_attrs_)) {}

  const WindowSource& window() const { return window_; }
  const NtfsBoot& boot() const { return boot_; }
  const std::vector<NtfsAttribute>& mft_attrs() const { return mft_attrs_; }

  IoStatus read_entry_data(const EntryData& data, DataSink& sink) const override;

 private:
  WindowSource window_;
  NtfsBoot boot_;
  std::vector<NtfsAttribute> mft_attrs_;
  MftRecordSource mft_records_;  // where resident values left in the $MFT are read back from
};

struct OpenedNtfsVolume {
  NtfsVolume volume;
  std::vector<Fallback> fallbacks;
};

// None means the volume cannot be read (it is then listed as unsupported); no reason is kept.
std::optional<OpenedNtfsVolume> open_ntfs_volume(WindowSource window);

}  // namespace dm
