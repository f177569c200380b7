// Where the memory of a large NTFS listing and its catalogue goes. Reads the first NTFS volume
// of an image the way the analysis does and prints, in bytes per file, what each part holds:
// the $MFT map while it waits for the listing, the listing's entries, names, packed data
// (resident values apart from runs) and folder paths, the name-uniqueness table, and the
// catalogue's files, folder rows and sort keys; with the heap's peak of each stage and the
// process's peak RSS. Every C++ allocation is counted by its usable size.
// Run: build-release/bench/bench_ntfs_listing_bytes IMAGE   (-DDM_BENCH=ON)
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "app/scan/catalogue_build.hpp"
#include "app/scan/name_fold.hpp"
#include "engine/ntfs/catalog.hpp"
#include "engine/ntfs/mft.hpp"
#include "engine/ntfs/path_resolver.hpp"
#include "engine/ntfs/volume.hpp"
#include "engine/partition.hpp"

namespace {
// Bytes held through the replaced operator new, counted by usable size; each stage reports
// differences of this value, never its absolute level.
std::atomic<int64_t> g_held{0};
// The highest g_held since the last reset; main resets it to the current held value before each
// stage, so a stage's peak counts only growth from that point.
std::atomic<int64_t> g_peak{0};
void count(int64_t d) {
  const int64_t now = g_held += d;
  int64_t p = g_peak.load();
  // compare_exchange_weak reloads p when it fails, so the loop ends once the peak is at least now:
  // held 100 plus 40 makes now 140, and a peak of 120 becomes 140.
  while (now > p && !g_peak.compare_exchange_weak(p, now)) {
  }
}
}  // namespace

// Counts the block's usable size rather than n, so the figures include the allocator's rounding; a
// zero-byte request asks malloc for 1 byte so that a non-null block comes back.
void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  count(static_cast<int64_t>(malloc_usable_size(p)));
  return p;
}
// The array forms route through the single forms, so each block is counted once on the way in and
// once on the way out.
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  if (!p) return;
  // The size is read before free, while the block is still owned, and it matches what operator new
  // added.
  count(-static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
// The sized forms ignore the size and measure the block itself, keeping the count symmetric with
// operator new.
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

using namespace dm;

namespace {

// Reads VmHWM, the resident-set high-water mark in KiB, from /proc; stol skips the spaces after
// the tag and stops at the unit. Returns 0 when the line is absent.
long peak_rss_kib() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Starts at 1 so row can divide before the listing's entry count is known; main sets it at 138.
double files = 1;
void row(const char* what, double bytes) {
  std::printf("  %-44s %12.0f B  %7.1f B/file\n", what, bytes, bytes / files);
}

// The bytes a string's own buffer takes beyond the string, by the allocator's size classes.
size_t text_bytes(std::string_view s) {
  // Strings under 16 characters count 0; longer ones round size plus terminator up to 16 bytes, so
  // 20 characters give 32.
  return s.size() < 16 ? 0 : ((s.size() + 1 + 15) / 16) * 16;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_ntfs_listing_bytes IMAGE\n");
    return 2;
  }
  auto image = FileSource::open(argv[1]);
  if (!image) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  std::shared_ptr<const Source> src = *image;
  std::optional<Partition> part;
  // Takes the first NTFS partition; a failed detection counts as finding none.
  for (const Partition& p : detect_partitions(*src).value_or(std::vector<Partition>{}))
    if (p.fs_kind == FsKind::Ntfs) {
      part = p;
      break;
    }
  if (!part) {
    std::fprintf(stderr, "no NTFS volume in %s\n", argv[1]);
    return 1;
  }
  // The volume is read through a window over its partition only, so its offsets start at the
  // partition's first byte.
  auto opened = open_ntfs_volume(WindowSource(src, part->start, part->len));
  if (!opened) return 1;

  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
  // Anything already held, such as the opened volume, is left out of every later figure.
  const int64_t base = g_held;
  g_peak = base;
  auto t0 = Clock::now();
  auto scan = read_mft_entries(opened->volume, nullptr);
  const double read_ms = ms(t0);
  if (!scan) return 1;
  const int64_t map_peak = g_peak - base;
  const int64_t map_held = g_held - base;
  uint64_t records = 0, name_bytes = 0, data_bytes = 0;
  for (const MftEntry& e : scan->entries) {
    ++records;
    name_bytes += e.name ? e.name->size() : 0;
    data_bytes += e.data.size;
  }

  // The uniqueness table and folder paths as the listing builds them, measured on their own.
  CatalogueOptions options{"ORPHANS", "DELETED", std::nullopt, true};
  int64_t resolver_bytes = 0;
  {
    const int64_t before = g_held;
    // Built in its own scope so the resolver is freed before the listing is measured;
    // resolver_bytes is taken while it still lives.
    PathResolver res(options.orphans_dir, scan->entries);
    for (const MftEntry& e : scan->entries)
      if (!e.is_dir) place_record(res, e, 0);
      else folder_path(res, e, 0);
    resolver_bytes = g_held - before;
  }

  g_peak = g_held.load();
  const int64_t before_listing = g_held;
  t0 = Clock::now();
  VolumeListing listing = build_ntfs_listing(std::move(scan->entries), options);
  const double listing_ms = ms(t0);
  const int64_t listing_peak = g_peak - base;
  // before_listing is about base plus map_held, so this comes to everything held above base after
  // the build, including whatever of the map outlives the move.
  const int64_t listing_held = g_held - before_listing + map_held;
  files = static_cast<double>(listing.entries.size());

  uint64_t names = 0, packed = 0, resident = 0, runs = 0, paths = 0;
  for (const ListingEntry& e : listing.entries) {
    names += e.name().size();
    packed += e.packed().size;
    const PackedStreamHead head = packed_stream_head(e.packed());
    if (head.resident) resident += e.packed().size;
    else runs += e.packed().size;
  }
  // Each path counts its object plus any heap buffer its text needs.
  for (const Path& p : listing.entry_folders) paths += sizeof(Path) + text_bytes(p.text());
  for (const Path& p : listing.folders) paths += sizeof(Path) + text_bytes(p.text());

  std::printf("image: %s\n", argv[1]);
  std::printf("%llu MFT entries, %.0f files listed, %zu folders\n", static_cast<unsigned long long>(records), files,
              listing.folders.size());
  std::puts("$MFT map (read_mft_entries):");
  row("entries (MftEntry)", static_cast<double>(records * sizeof(MftEntry)));
  row("names and packed data in its bytes", static_cast<double>(name_bytes + data_bytes));
  row("held after the read", static_cast<double>(map_held));
  row("heap peak while reading", static_cast<double>(map_peak));
  std::puts("path resolver (alone, after the read):");
  row("uniqueness table, folder paths, memo", static_cast<double>(resolver_bytes));
  std::puts("listing (build_ntfs_listing):");
  row("entries (ListingEntry in a deque)", static_cast<double>(listing.entries.size() * sizeof(ListingEntry)));
  row("names", static_cast<double>(names));
  row("packed data: resident values", static_cast<double>(resident));
  row("packed data: runs", static_cast<double>(runs));
  row("folder paths", static_cast<double>(paths));
  row("held by the listing", static_cast<double>(listing_held));
  row("heap peak while building (map included)", static_cast<double>(listing_peak));

  auto catalogue = std::make_shared<Scan>();
  ScanVolume v;
  // The listing is moved into the catalogue's volume, so its bytes are not counted twice.
  v.listing = std::move(listing);
  v.fs = "NTFS";
  v.cluster_size = opened->volume.boot().cluster_size;
  v.size = part->len;
  catalogue->volumes.push_back(std::move(v));
  g_peak = g_held.load();
  const int64_t before_catalogue = g_held;
  t0 = Clock::now();
  build_catalogue(*catalogue, "DELETED", nullptr);
  const double catalogue_ms = ms(t0);
  // Unlike the listing's peak, this one is measured from before_catalogue, above the listing it
  // builds on.
  const int64_t catalogue_peak = g_peak - before_catalogue;
  uint64_t keys = 0, rows = 0;
  for (const ScanFile& f : catalogue->files) {
    std::string k;
    fold_name(f.name, k);
    // One string_view per file, plus the folded text only when fold_name changes the name.
    keys += sizeof(std::string_view) + (k == f.name ? 0 : k.size());
  }
  for (const ScanFolder& f : catalogue->folders)
    rows += sizeof(ScanFolder) + f.files.capacity() * 4 + f.children.capacity() * 4 + text_bytes(f.key) +
            text_bytes(f.name);
  std::puts("catalogue (build_catalogue):");
  row("files (ScanFile)", static_cast<double>(catalogue->files.capacity() * sizeof(ScanFile)));
  row("folder rows with their file lists", static_cast<double>(rows));
  // The selection is counted as one byte per slot of its capacity.
  row("selection", static_cast<double>(catalogue->selection.capacity()));
  row("held by the catalogue", static_cast<double>(g_held - before_catalogue));
  row("sort keys of the names (estimate)", static_cast<double>(keys));
  row("heap peak while building (over the listing)", static_cast<double>(catalogue_peak));
  std::printf("time: $MFT read %.0f ms, listing %.0f ms, catalogue %.0f ms\n", read_ms, listing_ms, catalogue_ms);
  // KiB times 1024 gives bytes before dividing by the file count.
  std::printf("peak RSS %ld KiB, %.1f B/file\n", peak_rss_kib(), static_cast<double>(peak_rss_kib()) * 1024 / files);
  return 0;
}
