// Small catalogues built from in-memory listings, for the analysis session's tests.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/scan/analysis_run.hpp"
#include "app/scan/catalogue_build.hpp"
#include "app/scan/scan.hpp"
#include "engine/entry_reader.hpp"
#include "engine/imaging/map.hpp"
#include "engine/source.hpp"

namespace dm::test {

// Reads extent entries from a window of an in-memory image.
class ExtentReader final : public EntryReader {
 public:
  explicit ExtentReader(WindowSource w) : window_(std::move(w)) {}
  IoStatus read_entry_data(const EntryData& data, DataSink& sink) const override {
    return read_extents_entry(window_, data, sink, "not extent data");
  }

 private:
  WindowSource window_;
};

// A listing's file given whole, as the tests write them.
struct ListedFile {
  Path path;
  EntryData data;
  uint64_t id = 0;
  uint64_t size = 0;
  uint64_t mtime = 0;
};

// A file of `size` bytes stored in one extent at `at` (volume-relative).
inline ListedFile file_at(Path path, uint64_t size, uint64_t at = 0) {
  ListedFile e;
  e.path = std::move(path);
  e.size = size;
  e.data = ExtentsData{size ? std::vector<Extent>{{at, size}} : std::vector<Extent>{}, size};
  return e;
}

// The listing of those files, in their order.
inline VolumeListing listing_of(const std::vector<ListedFile>& files) {
  VolumeListing l;
  for (const ListedFile& f : files) l.add(f.path, f.data, f.id, f.size, f.mtime);
  return l;
}

inline ScanVolume volume_of(std::string fs, std::vector<ListedFile> entries, uint64_t offset = 0, uint64_t size = 0,
                            uint32_t number = 1) {
  ScanVolume v;
  v.fs = std::move(fs);
  v.offset = offset;
  v.size = size;
  v.number = number;
  for (auto& e : entries) {
    v.listing.total_bytes += e.size;
    v.listing.add(e.path, e.data, e.id, e.size, e.mtime);
  }
  return v;
}

struct BuiltScan {
  std::shared_ptr<Scan> scan;
  std::vector<AnalyzeProgress> events;
};

// The catalogue of these volumes over `image` (readers are made for volumes without one).
inline BuiltScan build_scan(std::vector<ScanVolume> volumes, std::optional<imaging::ImagingMap> map = std::nullopt,
                            std::vector<uint8_t> image = {}, std::string deleted = "DELETED") {
  BuiltScan b;
  b.scan = std::make_shared<Scan>();
  auto src = std::make_shared<MemorySource>(std::move(image));
  b.scan->image = src;
  b.scan->map = std::move(map);
  for (auto& v : volumes) {
    if (!v.reader) v.reader = std::make_shared<ExtentReader>(WindowSource(src, v.offset, v.size ? v.size : src->length()));
    b.scan->volumes.push_back(std::move(v));
  }
  build_catalogue(*b.scan, deleted, [&b](std::string_view stage, uint64_t done, uint64_t total, uint64_t found) {
    b.events.push_back({std::string(stage), done, total, found});
  });
  return b;
}

inline std::vector<std::string> file_names(const Scan& s, const std::vector<uint32_t>& ids) {
  std::vector<std::string> names;
  for (uint32_t id : ids) names.emplace_back(s.files[id].name);
  return names;
}

inline uint32_t row_of(const Scan& s, std::string_view key) { return s.folder_index.find(key)->second; }

}  // namespace dm::test
