// The deep search's finds as one more volume: one folder per extension under the carved-files
// folder, each file named after the sector it starts at, read back from the image itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../entry_reader.hpp"
#include "../listing.hpp"
#include "../source.hpp"
#include "carve_hit.hpp"

namespace dm {

// "f" + the start sector (at least ten digits) + "." + the extension.
std::string carved_file_name(const CarveHit& hit);

// Entry i describes finds[i]; its id is its start sector. The extents are image offsets.
VolumeListing build_carved_listing(const std::vector<CarveHit>& finds, const std::string& root);

// Reads carved entries from a window over the whole image, so volume offsets are image offsets.
class CarvedVolumeReader final : public EntryReader {
 public:
  explicit CarvedVolumeReader(WindowSource image) : image_(std::move(image)) {}
  IoStatus read_entry_data(const EntryData& data, DataSink& sink) const override;

 private:
  WindowSource image_;
};

}  // namespace dm
