// Benchmark: a catalogue of 1,000,000 files from a synthetic listing (1,000 folders of 1,000
// photos, checked against a map): the build, a root listing, a search for a substring every
// name holds, a select-all and a selection summary, each timed, and the bytes the catalogue
// holds beyond the listing it indexes. Targets: build under 1 s, each query under 100 ms,
// under 300 bytes per file. Run: build-release/bench/bench_catalogue_size (-DDM_BENCH=ON).
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/scan/catalogue_build.hpp"
#include "app/scan/catalogue_queries.hpp"
#include "app/scan/selection.hpp"

// Every C++ allocation is counted by its usable size, so the catalogue's share of the heap is
// measured whatever allocator the program links.
namespace {
std::atomic<int64_t> g_held{0};
}
void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  g_held += static_cast<int64_t>(malloc_usable_size(p));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  g_held -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

using namespace dm;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

}  // namespace

int main() {
  constexpr uint32_t kFolders = 1000, kPerFolder = 1000;
  constexpr uint64_t kFiles = uint64_t{kFolders} * kPerFolder;
  auto scan = std::make_shared<Scan>();
  {
    ScanVolume v;
    v.fs = "NTFS";
    v.size = 1ull << 40;
    char name[32];
    for (uint32_t d = 0; d < kFolders; ++d) {
      char dir[16];
      std::snprintf(dir, sizeof dir, "dir%03u", d);
      for (uint32_t f = 0; f < kPerFolder; ++f) {
        const uint64_t n = uint64_t{d} * kPerFolder + f;
        std::snprintf(name, sizeof name, "IMG_%07llu.jpg", static_cast<unsigned long long>(n));
        const uint64_t size = 100000 + n % 5000;
        v.listing.add(Path{"Users", "Ana", dir, name}, ExtentsData{{{n * 131072, size}}, size}, 0, size, 0);
        v.listing.total_bytes += size;
      }
    }
    scan->volumes.push_back(std::move(v));
    imaging::ImagingMap map(1ull << 40);
    map.set_range(0, 1ull << 40, imaging::BlockStatus::Finished);
    for (uint64_t i = 0; i < 1000; ++i) map.set_range(i * 1000 * 131072 + 4096, 512, imaging::BlockStatus::Bad);
    scan->map = std::move(map);
  }
  const int64_t before = g_held;
  auto t0 = Clock::now();
  build_catalogue(*scan, "DELETED", nullptr);
  const double build_ms = ms_since(t0);
  const double per_file = static_cast<double>(g_held - before) / kFiles;

  Shared shared;
  shared.store_analysis(shared.begin_analysis(), scan);
  t0 = Clock::now();
  FolderListing root = list_folder(*scan, "", std::nullopt, "", 100);
  const double root_ms = ms_since(t0);
  t0 = Clock::now();
  FolderListing search = list_folder(*scan, "", std::nullopt, "img_", 100);
  const double search_ms = ms_since(t0);
  t0 = Clock::now();
  auto all = apply_selection(shared, std::string(""), {}, true);
  const double select_ms = ms_since(t0);
  t0 = Clock::now();
  SelectionSummary summary = selection_summary(*scan);
  const double summary_ms = ms_since(t0);

  std::printf("files: %llu (damaged %llu)\n", static_cast<unsigned long long>(scan->files.size()),
              static_cast<unsigned long long>(summary.damaged));
  std::printf("build:      %8.1f ms (target < 1000)\n", build_ms);
  std::printf("root:       %8.1f ms (target < 100; %zu folders, count %u)\n", root_ms, root.folders.size(), root.count);
  std::printf("search:     %8.1f ms (target < 100; %llu matches, %zu listed)\n", search_ms,
              static_cast<unsigned long long>(search.total), search.files.size());
  std::printf("select all: %8.1f ms (target < 100; %llu selected)\n", select_ms,
              static_cast<unsigned long long>(all ? all->files : 0));
  std::printf("selection:  %8.1f ms (target < 100)\n", summary_ms);
  std::printf("catalogue:  %8.1f bytes per file beyond the listing (target < 300)\n", per_file);
  const bool ok = build_ms < 1000 && root_ms < 100 && search_ms < 100 && select_ms < 100 && summary_ms < 100 &&
                  per_file < 300;
  std::printf("%s\n", ok ? "all targets met" : "TARGET MISSED");
  return ok ? 0 : 1;
}
