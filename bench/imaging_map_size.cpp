// Benchmark: the cost of one copy read step with a map of 10 blocks against one of 100,000.
// The source and the image cost nothing, so what is measured is the map work and the progress
// tick of each read. Run: build-release/bench/bench_imaging_map_size (configure with
// -DDM_BENCH=ON). The ratio should stay near 1.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/imaging/passes.hpp"
#include "engine/source.hpp"

using namespace dm;
using namespace dm::imaging;

namespace {

class NullSource final : public Source {
 public:
  explicit NullSource(uint64_t len) : len_(len) {}
  uint64_t length() const override { return len_; }
  IoResult<uint64_t> read_at(uint64_t pos, std::span<uint8_t> buf) const override {
    if (pos >= len_) return 0;
    uint64_t n = std::min<uint64_t>(buf.size(), len_ - pos);
    buf[0] = static_cast<uint8_t>(pos);
    return n;
  }

 private:
  uint64_t len_;
};

class NullImage final : public ImageTarget {
 public:
  IoResult<uint64_t> write_some(uint64_t, std::span<const uint8_t> bytes) override { return bytes.size(); }
  IoStatus flush() override { return {}; }
};

// Nanoseconds per read of a copy pass over 1 GiB in 4 KiB reads, with about `blocks` blocks
// in the map after the copied region.
double ns_per_read(uint64_t blocks) {
  const uint64_t region = 1 << 30;
  const uint64_t size = region + blocks * 8192 + (1 << 20);
  ImagingMap map = new_map(size);
  for (uint64_t i = 0; i < blocks / 2; ++i) map.set_range(region + (1 << 20) + i * 8192, 4096, BlockStatus::Bad);
  NullSource src(size);
  NullImage image;
  ImagingOptions o = imaging_options(false, 512, {}, CancelFlag{});
  o.copy_block = 4096;
  o.save_interval = std::chrono::hours(1000);
  // A real file: a save renames its temporary over the mapfile, which must never be /dev/null.
  const std::string mapfile =
      (std::filesystem::temp_directory_path() / ("dm-bench-" + std::to_string(::getpid()) + ".map")).string();
  ImagingRun run(std::move(map), mapfile, src, nullptr, build_job(o).value(), image, system_now, nullptr);
  ProgressContext ctx = make_progress_context(system_now(), size, [](const CopySnapshot&) {});
  auto t = std::chrono::steady_clock::now();
  uint64_t reads = 0;
  size_t before = run.map.block_count();
  if (copy_pass(run, 0, region, false, ctx).stopped()) return -1;
  reads = region / 4096;
  auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t).count();
  std::printf("  map of %7zu blocks: %7.1f ns per read\n", before, ns / double(reads));
  std::filesystem::remove(mapfile);
  std::filesystem::remove(mapfile + ".tmp");
  return ns / double(reads);
}

}  // namespace

int main() {
  double small = 0, large = 0;
  for (int round = 0; round < 3; ++round) {
    small = ns_per_read(8);
    large = ns_per_read(100000);
  }
  std::printf("ratio of the map work per read (100,000 blocks / 10 blocks): %.3f\n", large / small);
  // What "measurably" is measured against: the fastest read there is, 64 KiB from a file in
  // the page cache (a real disk read takes far longer).
  auto path = std::filesystem::temp_directory_path() / "dm-bench-read";
  {
    std::ofstream f(path, std::ios::binary);
    std::vector<char> chunk(1 << 20, 'x');
    for (int i = 0; i < 64; ++i) f.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
  auto file = FileSource::open(path.string());
  if (file) {
    std::vector<uint8_t> buf(64 << 10);
    for (int round = 0; round < 2; ++round) {
      auto t0 = std::chrono::steady_clock::now();
      for (uint64_t pos = 0; pos < (64u << 20); pos += buf.size()) (void)(*file)->read_at(pos, buf);
      double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / 1024;
      if (round == 1)
        std::printf("one 64 KiB read from the page cache: %.0f ns; the map's extra %.1f ns is %.3f%% of it\n", ns,
                    large - small, 100 * (large - small) / ns);
    }
  }
  std::filesystem::remove(path);
  // The one per-read cost that does walk the map, at most every 250 ms: the 640 cells.
  ImagingMap big = new_map(1ull << 40);
  for (uint64_t i = 0; i < 50000; ++i) big.set_range(i * 8192, 4096, BlockStatus::Bad);
  auto t = std::chrono::steady_clock::now();
  std::string cells = map_cells(big);
  auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count();
  std::printf("640 cells of a %zu-block map: %.0f us (at most 4 times a second)\n", big.block_count(), us);
  return 0;
}
