#include "carved_listing.hpp"

#include <algorithm>
#include <cstdio>

namespace dm {

std::string carved_file_name(const CarveHit& hit) {
  char digits[32];
  // The name comes from the 512-byte sector number padded to ten digits: offset 1048576 with ext
  // jpg gives f0000002048.jpg.
  std::snprintf(digits, sizeof digits, "%010llu", static_cast<unsigned long long>(hit.offset / 512));
  return "f" + std::string(digits) + "." + hit.ext;
}

VolumeListing build_carved_listing(const std::vector<CarveHit>& finds, const std::string& root) {
  VolumeListing l;
  std::vector<std::string> exts;
  for (const CarveHit& h : finds) exts.push_back(h.ext);
  std::sort(exts.begin(), exts.end());  // std::string compares bytes as unsigned char
  exts.erase(std::unique(exts.begin(), exts.end()), exts.end());
  // The root folder comes first, then one folder per distinct extension in byte order.
  l.folders.push_back({root});
  for (const std::string& e : exts) l.folders.push_back({root, e});
  for (const CarveHit& h : finds) {
    // Each find becomes a single extent of its length at its image offset, filed under root/ext.
    l.add(Path{root, h.ext, carved_file_name(h)}, ExtentsData{{{h.offset, h.len}}, h.len}, h.offset / 512, h.len, 0);
    l.total_bytes += h.len;
    if (h.complete == 0) ++l.incomplete;
  }
  return l;
}

IoStatus CarvedVolumeReader::read_entry_data(const EntryData& data, DataSink& sink) const {
  return read_extents_entry(image_, data, sink, "NTFS data in a carved file");
}

}  // namespace dm
