#include "analysis_run.hpp"

#include <algorithm>
#include <utility>

#include "catalogue_build.hpp"
#include "engine/carve/carve_scan.hpp"
#include "engine/carve/carved_listing.hpp"
#include "engine/fat/fat_volume.hpp"
#include "engine/fat/fat_walk.hpp"
#include "engine/imaging/mapfile.hpp"
#include "engine/ntfs/catalog.hpp"
#include "engine/ntfs/mft.hpp"
#include "engine/ntfs/volume.hpp"
#include "engine/os/job_files.hpp"
#include "engine/partition.hpp"
#include "engine/plan/sanitize_file_name.hpp"
#include "engine/unread_areas.hpp"
#include "engine/utf8.hpp"
#include "name_fold.hpp"
#include "save_layout.hpp"
#include "scan_json.hpp"

namespace dm {
namespace {

constexpr auto kCarveEventGap = std::chrono::milliseconds(250);
constexpr size_t kMaxIncompleteFolders = 1000;

// The readers put the deleted files under a root folder of this name, which no listed name can
// be (the readers make every name a valid Windows name, without control characters): so a live
// folder of the user's own never mixes with it, whatever it is called.
constexpr std::string_view kDeletedMarker = "\x01" "deleted";

// The name the deleted-files folder is given: `wanted`, or "wanted (2)", "wanted (3)"… the first
// that no live entry at any volume's root holds, compared as the catalogue folds names. A live
// folder of that name keeps it and its files stay live; the two never share a folder on a save.
std::string free_deleted_name(const std::vector<ScanVolume>& volumes, const std::string& wanted) {
  std::vector<std::string> taken;
  std::string folded, want;
  fold_name(wanted, want);
  // Every volume counts: the page knows the folder by its name at any volume's root.
  for (const ScanVolume& v : volumes) {
    v.listing.for_each_root_name([&](std::string_view name) {
      if (name == kDeletedMarker) return;
      fold_name(name, folded);
      if (folded.starts_with(want)) taken.push_back(folded);
    });
  }
  for (uint64_t n = 1;; ++n) {
    const std::string name = n == 1 ? wanted : wanted + " (" + std::to_string(n) + ")";
    fold_name(name, folded);
    if (std::find(taken.begin(), taken.end(), folded) == taken.end()) return name;
  }
}

std::unexpected<CommandError> failed(const IoError& e) { return std::unexpected(error_from_io(e)); }

bool valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();)
    if (decode_utf8(s, i) == kInvalidUtf8) return false;
  return true;
}

// The image's mapfile (the image path with ".map" appended), when it is there, is UTF-8 and
// describes an image of this length; anything else is no map, and every file stays unchecked.
std::optional<imaging::ImagingMap> load_image_map(const std::string& image, uint64_t image_len) {
  auto text = os::read_whole_file(imaging::mapfile_path(image), imaging::kMaxMapfileBytes);
  if (!text || !valid_utf8(*text)) return std::nullopt;
  return imaging::parse_mapfile(*text, image_len);
}

// Whatever the map does not record as copied: not yet tried, left for a later pass, or bad.
UnreadAreas unread_areas_of(const imaging::ImagingMap& map) {
  std::vector<Extent> areas;
  map.for_each_block([&areas](const imaging::MapBlock& b) {
    if (b.status != imaging::BlockStatus::Finished) areas.push_back({b.pos, b.size});
  });
  return UnreadAreas(std::move(areas));
}

std::vector<std::string> fallback_names(const std::vector<Fallback>& fallbacks) {
  std::vector<std::string> names;
  for (Fallback f : fallbacks) names.emplace_back(fallback_name(f));
  return names;
}

// One partition as a listed volume; none when it cannot be opened (it is then unsupported).
IoResult<std::optional<ScanVolume>> list_partition(const std::shared_ptr<const Source>& image, const Partition& p,
                                                   const CatalogueOptions& options, const ProgressFn& progress) {
  WindowSource window(image, p.start, p.len);
  ScanVolume v;
  v.offset = p.start;
  v.size = p.len;
  v.number = p.number;
  if (p.fs_kind == FsKind::Ntfs) {
    auto opened = open_ntfs_volume(std::move(window));
    if (!opened) return std::nullopt;
    auto mft = read_mft_entries(opened->volume, progress);
    if (!mft) return std::unexpected(mft.error());
    v.listing = build_ntfs_listing(std::move(mft->entries), options, mft->lost);
    v.damaged_records = mft->damaged;
    v.fallbacks = fallback_names(opened->fallbacks);
    v.cluster_size = opened->volume.boot().cluster_size;
    v.fs = "NTFS";
    v.reader = std::make_shared<NtfsVolume>(std::move(opened->volume));
    return v;
  }
  auto opened = fat::open_fat_volume(std::move(window));
  if (!opened) return std::nullopt;
  auto volume = std::make_shared<fat::FatVolume>(std::move(opened->volume));
  auto listing = fat::build_fat_listing(*volume, options);
  if (!listing) return std::unexpected(listing.error());
  v.listing = std::move(*listing);
  v.fallbacks = fallback_names(opened->fallbacks);
  // The kind the boot sector gave, not the partition's label: a "FAT12/16" partition is
  // "FAT12" or "FAT16" (or "FAT32" when its cluster count says so).
  v.fs = fat::fat_kind_name(volume->geometry().kind);
  v.reader = std::move(volume);
  return v;
}

}  // namespace

void emit_analyze_progress(AnalyzeReporter& reporter, std::string_view stage, uint64_t done, uint64_t total,
                           uint64_t found) {
  const auto now = AnalyzeReporter::Clock::now();
  if (stage == "carve" && done != total) {
    // A clock that reads earlier than the last event counts as no time passed.
    const auto elapsed = now > reporter.last ? now - reporter.last : AnalyzeReporter::Clock::duration::zero();
    if (elapsed < kCarveEventGap) return;
  }
  reporter.last = now;
  if (reporter.emit) reporter.emit("analyze", analyze_progress_value({std::string(stage), done, total, found}));
}

AnalysisSummary summarize_analysis(const Scan& scan) {
  AnalysisSummary s;
  for (size_t i = 0; i < scan.volumes.size(); ++i) {
    const ScanVolume& v = scan.volumes[i];
    s.volumes.push_back({std::to_string(i), v.number, v.fs, v.size, v.listing.entries.size(),
                         v.listing.total_bytes, v.damaged_records, v.fallbacks, v.listing.incomplete, {}});
    // The page shows them and the report names them: the first thousand say enough, and a
    // damaged card cannot make the reply grow without end.
    const std::vector<Path>& cut = v.listing.incomplete_folders;
    for (size_t k = 0; k < cut.size() && k < kMaxIncompleteFolders; ++k) {
      // Written with "/" as every folder the page shows; no name in a listing holds either.
      std::string folder = relative_name(cut[k]);
      std::replace(folder.begin(), folder.end(), '\\', '/');
      s.volumes.back().incomplete_folders.push_back(std::move(folder));
    }
  }
  s.unsupported = scan.unsupported;
  const uint64_t rows = scan.folders.size();
  s.folders = rows > scan.volumes.size() + 1 ? rows - scan.volumes.size() - 1 : 0;
  for (const ScanFile& f : scan.files) {
    ++s.files;
    s.bytes += f.size;
    s.deleted += f.deleted;
    s.carved += f.carved;
    switch (f.kind) {
      case FileKind::Photo: ++s.photo; break;
      case FileKind::Video: ++s.video; break;
      case FileKind::Document: ++s.document; break;
      case FileKind::Other: ++s.other; break;
    }
    switch (f.state) {
      case FileState::Intact: ++s.intact; break;
      case FileState::Damaged: ++s.damaged; break;
      case FileState::Partial: ++s.partial; break;
      case FileState::Unchecked: ++s.unchecked; break;
    }
  }
  s.deep = scan.deep;
  s.has_map = scan.map.has_value();
  s.image_size = scan.image ? scan.image->length() : 0;
  s.copied = scan.map ? scan.map->bytes_with(imaging::BlockStatus::Finished) : s.image_size;
  s.deleted_dir = scan.deleted_dir;
  return s;
}

std::expected<std::unique_ptr<Scan>, CommandError> analyze_source(const std::string& image,
                                                                  const std::string& deleted_dir,
                                                                  const std::string& orphans_dir,
                                                                  std::optional<DeepSearchRequest> deep,
                                                                  AnalyzeReporter& reporter) {
  auto opened = FileSource::open(image);
  if (!opened) return failed(opened.error());
  std::optional<imaging::ImagingMap> map = load_image_map(image, (*opened)->length());
  // Every reader below sees the map's unread areas through the source it reads.
  const std::shared_ptr<const Source> file =
      map ? std::make_shared<MappedImageSource>(std::move(*opened), unread_areas_of(*map))
          : std::shared_ptr<const Source>(std::move(*opened));
  const uint64_t image_len = file->length();
  const ProgressFn progress = [&reporter](std::string_view stage, uint64_t done, uint64_t total, uint64_t found) {
    emit_analyze_progress(reporter, stage, done, total, found);
  };
  progress("partitions", 0, 1, 0);
  auto partitions = detect_partitions(*file, DetectDepth::Copy);
  if (!partitions) return failed(partitions.error());

  auto scan = std::make_unique<Scan>();
  scan->image = file;
  scan->map = std::move(map);

  CatalogueOptions options;
  options.orphans_dir = orphans_dir;
  options.deleted_dir = std::string(kDeletedMarker);
  options.include_deleted = true;
  for (const Partition& p : *partitions) {
    if (!is_readable_kind(p.fs_kind)) {
      scan->unsupported.push_back({std::string(fs_kind_name(p.fs_kind)), p.number, p.len});
      continue;
    }
    auto v = list_partition(file, p, options, progress);
    if (!v) return failed(v.error());
    if (!*v) {
      scan->unsupported.push_back({std::string(fs_kind_name(p.fs_kind)), p.number, p.len});
      continue;
    }
    scan->volumes.push_back(std::move(**v));
  }
  scan->deleted_dir = free_deleted_name(scan->volumes, deleted_dir);
  for (ScanVolume& v : scan->volumes) {
    if (!v.listing.has_root_folder(kDeletedMarker)) continue;
    // The FAT walk lists in path order, and its listing stays in it.
    v.listing.rename_root_folder(kDeletedMarker, scan->deleted_dir, v.fs != "NTFS");
  }

  if (deep) {
    std::vector<ListedVolume> listed;
    for (const ScanVolume& v : scan->volumes) listed.push_back({v.offset, v.cluster_size, &v.listing});
    const std::vector<uint64_t> starts = known_starts(listed);
    WindowSource whole(file, 0, image_len);
    auto found = carve_scan(whole, starts, deep->cancel, progress);
    if (!found) return failed(found.error());
    scan->deep = DeepResult{found->scanned, found->finds.size(), found->cancelled};
    if (!found->finds.empty()) {
      ScanVolume v;
      v.listing = build_carved_listing(found->finds, deep->carved_dir);
      for (const CarveHit& h : found->finds) v.incomplete.push_back(h.complete == 0 ? 1 : 0);
      v.reader = std::make_shared<CarvedVolumeReader>(whole);
      v.fs = kCarvedFs;
      v.size = image_len;
      scan->volumes.push_back(std::move(v));
    }
    deep.reset();  // the job's reference to the flag goes with the search
  }

  build_catalogue(*scan, scan->deleted_dir, progress);
  return scan;
}

std::expected<AnalysisSummary, CommandError> run_analysis(Shared& shared, uint64_t ticket, const std::string& image,
                                                          const std::string& deleted_dir,
                                                          const std::string& orphans_dir,
                                                          std::optional<DeepSearchRequest> deep, EventFn emit) {
  AnalyzeReporter reporter{std::move(emit)};
  if (deep) deep->carved_dir = sanitize_file_name(deep->carved_dir);
  auto scan = analyze_source(image, sanitize_file_name(deleted_dir), sanitize_file_name(orphans_dir), std::move(deep),
                             reporter);
  if (!scan) return std::unexpected(scan.error());
  AnalysisSummary summary = summarize_analysis(**scan);
  shared.store_analysis(ticket, std::shared_ptr<Scan>(std::move(*scan)));
  return summary;
}

}  // namespace dm
