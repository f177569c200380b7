// What the search for volumes costs when a disk's partition table is lost: the reads it makes
// (count, bytes, and how many start away from where the last one ended, a seek on a disk) and
// the time, on an image read as a copy whose map marks sector 0 unread. bench/volume_search.py
// makes the images and prints the figures beside testdisk's quick search.
// Usage: bench_volume_search IMAGE
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "engine/partition.hpp"
#include "engine/source.hpp"
#include "engine/unread_areas.hpp"

using namespace dm;

namespace {

class CountingSource final : public Source {
 public:
  explicit CountingSource(std::shared_ptr<const Source> inner) : inner_(std::move(inner)) {}
  uint64_t length() const override { return inner_->length(); }
  IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const override {
    ++reads;
    bytes += buf.size();
    if (offset != next_) ++seeks;
    next_ = offset + buf.size();
    return inner_->read_at(offset, buf);
  }
  mutable uint64_t reads = 0, bytes = 0, seeks = 0;

 private:
  std::shared_ptr<const Source> inner_;
  mutable uint64_t next_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IMAGE\n", argv[0]);
    return 2;
  }
  auto file = FileSource::open(argv[1]);
  if (!file) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  auto counted = std::make_shared<CountingSource>(*file);
  MappedImageSource copy(counted, UnreadAreas({{0, 512}}));
  const auto t0 = std::chrono::steady_clock::now();
  auto parts = detect_partitions(copy, DetectDepth::Copy);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!parts) {
    std::fprintf(stderr, "read error\n");
    return 1;
  }
  std::printf("{\"size\":%" PRIu64 ",\"volumes\":%zu,\"reads\":%" PRIu64 ",\"bytes\":%" PRIu64 ",\"seeks\":%" PRIu64
              ",\"seconds\":%.3f,\"found\":[",
              copy.length(), parts->size(), counted->reads, counted->bytes, counted->seeks, secs);
  for (size_t i = 0; i < parts->size(); ++i)
    std::printf("%s[%" PRIu64 ",\"%s\",\"%s\"]", i ? "," : "", (*parts)[i].start,
                std::string(fs_kind_name((*parts)[i].fs_kind)).c_str(), std::string(scheme_name((*parts)[i].scheme)).c_str());
  std::printf("]}\n");
  return 0;
}
