#include "imaging_job.hpp"

#include <array>
#include <utility>

#include "../bytes.hpp"
#include "../disks/destination_check.hpp"
#include "../ntfs/priority_areas.hpp"
#include "../os/job_files.hpp"
#include "../os/folder_handle.hpp"
#include "../os/output_file.hpp"
#include "../os/reserved_file.hpp"
#include "../sha256.hpp"
#include "mapfile.hpp"
#include "source_identity.hpp"

namespace dm::imaging {

namespace {

std::unexpected<CommandError> refuse(std::string_view code, std::string detail = {}) {
  return std::unexpected(CommandError{code, std::move(detail)});
}

std::unexpected<CommandError> io_error(const IoError& e) { return std::unexpected(error_from_io(e)); }

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else return false;
    if (s.size() - i <= n) return false;
    for (size_t k = 1; k <= n; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
      if (d < min || d > max) return false;
    }
    i += n + 1;
  }
  return true;
}

// The mapfile's text, or none when there is no mapfile. Read from the image's folder; a link
// at its name is refused, never followed.
std::expected<std::optional<std::string>, CommandError> read_mapfile_text(const os::FolderHandle& folder,
                                                                          const std::string& name) {
  auto text = os::read_own_file(folder, name, kMaxMapfileBytes);
  if (!text) {
    if (text.error().kind == IoKind::NotFound) return std::nullopt;
    return io_error(text.error());
  }
  if (!valid_utf8(*text)) return io_error(IoError::make(IoKind::InvalidData, "the map file is not valid UTF-8"));
  return std::optional<std::string>(std::move(*text));
}

// The refusal of an image name that holds something this copy must not touch: the page then
// picks another name.
std::unexpected<CommandError> name_taken(const std::string& image, const std::string& why) {
  return refuse(codes::invalid, image + " is taken: " + why);
}

// The map a mapfile text gives for this source. A mapfile whose blocks end anywhere but at the
// source's length describes another disk (another disk now at the same path, a bridge that
// reports a wrong capacity): resuming from it would merge two disks into one image. So does
// one whose recorded identity is another disk's.
std::expected<ImagingMap, CommandError> map_from_text(const std::string& text, const std::string& path,
                                                      const std::string& image, uint64_t size,
                                                      const SourceIdentity& current) {
  const SourceIdentity recorded = parse_identity_comments(text);
  if (std::string why = identity_mismatch(recorded, current); !why.empty())
    return name_taken(image, "it is the copy of another disk (" + why + "), never resumed or overwritten");
  uint64_t end = 0;
  auto map = parse_mapfile(text, size, &end);
  if (!map) return refuse(codes::invalid, path + " is not a valid map file");
  if (end != size)
    return refuse(codes::invalid, path + " describes a disk of " + std::to_string(end) + " bytes, not this one of " +
                                      std::to_string(size) + " bytes");
  return std::move(*map);
}

// The map for this run from the mapfile's text (a new map without one), and the identity its
// saves record.
struct LoadedMap {
  ImagingMap map;
  SourceIdentity identity;
};

std::expected<LoadedMap, CommandError> load_map(const std::optional<std::string>& text, const std::string& mapfile,
                                                const std::string& image, uint64_t size,
                                                const SourceIdentity& current) {
  if (!text) return LoadedMap{new_map(size), current};
  auto map = map_from_text(*text, mapfile, image, size, current);
  if (!map) return std::unexpected(map.error());
  return LoadedMap{std::move(*map), merged_identity(parse_identity_comments(*text), current)};
}

uint64_t whole_seconds(std::chrono::nanoseconds d) {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  return s > 0 ? static_cast<uint64_t>(s) : 0;
}

// The image opened in its checked folder, locked and judged by where it really is. Until this
// succeeds nothing is extended or written.
std::expected<os::OutputFile, CommandError> open_image(const os::FolderHandle& folder, const std::string& name,
                                                       const std::string& image, const std::string& source,
                                                       const DeviceSource& src, const os::DiskHost& host) {
  auto file = folder.open_image(name);
  if (!file) return io_error(file.error());
  auto lock = file->try_lock();
  if (!lock) return io_error(lock.error());
  if (*lock == os::LockState::Busy) return refuse(codes::invalid, image + " is being written by another copy");
  auto place = file->place();
  if (!place) return io_error(place.error());
  auto src_info = src.file().info();
  if (!src_info) return io_error(src_info.error());
  if (src_info->type == os::FileType::Regular && os::dev_num(src_info->dev) == place->where.fs &&
      src_info->ino == place->ino)
    return refuse(codes::destination_on_source);
  if (auto c = check_opened_destination(host, place->where, source); !c) return std::unexpected(c.error());
  return std::move(*file);
}

// What is at the image's name before a copy with no mapfile starts: nothing, or an empty file
// (left by a run that stopped before its first save). A user's file is never made an image.
std::expected<void, CommandError> check_fresh_image(const os::FolderHandle& folder, const std::string& name,
                                                    const std::string& image) {
  auto there = folder.entry(name);
  if (!there) return io_error(there.error());
  if (there->kind == os::EntryKind::Regular && there->size > 0)
    return name_taken(image, "a file that no map file describes, never overwritten");
  return {};
}

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Blocks a map may gain between two asks for room: a read and what follows it before the next
// read (a chunk's status, the rest of a trimmed block) each split at most one block in three.
constexpr uint64_t kBlocksBetweenAsks = 16;
// Room taken beyond that at each growth, so that a map that keeps growing (a disk failing in
// many places) asks the file system now and then rather than at every read.
constexpr uint64_t kSpareBlocks = 1024;

// The mapfile's saves for one run, each of which leaves room for the next: the temporary file
// of the next save is allocated right after this one is renamed, sized for the map as it is
// plus spare, and grown while the map grows and the destination has room.
// When the destination fills up, the save that records the last copied bytes writes into
// that room. A save of a text the last save already wrote is not repeated: after a stop for
// want of room the map on disk is already the run's.
class MapfileSaves {
 public:
  MapfileSaves(const os::FolderHandle& folder, const std::string& map_name, std::string comments)
      : out_(folder, map_name, map_name + ".tmp", os::kPrivateFileMode), comments_(std::move(comments)) {}

  IoStatus store(const ImagingMap& m) {
    const std::string text = mapfile_text(m, comments_);
    Sha256 h;
    h.update(bytes_of(text));
    auto digest = h.finish();
    if (saved_ && *saved_ == digest) return {};
    if (auto s = out_.replace(bytes_of(text)); !s) return s;
    saved_ = digest;
    // Room for the next save is taken while the destination surely has it; where it has
    // not, the run learns so at its next ask, before it reads.
    (void)make_room(m);
    return {};
  }

  IoStatus make_room(const ImagingMap& m) {
    const uint64_t blocks = m.block_count();
    const uint64_t need = mapfile_text_bound(saturating_add(blocks, kBlocksBetweenAsks), comments_.size());
    if (out_.reserved() >= need) return {};
    const uint64_t grow = mapfile_text_bound(saturating_add(blocks + blocks / 2, kSpareBlocks), comments_.size());
    return out_.reserve(need, grow);
  }

 private:
  os::ReservedFile out_;
  std::string comments_;
  std::optional<std::array<uint8_t, 32>> saved_;
};

}  // namespace

std::optional<CopyOutcome> copy_outcome(const RunOutcome& r) {
  if (!r.stopped()) return CopyOutcome::Completed;
  switch (r.stop->kind) {
    case StopKind::Cancelled: return CopyOutcome::Cancelled;
    case StopKind::DeviceLost: return CopyOutcome::DeviceLost;
    case StopKind::DestinationFull: return CopyOutcome::DestinationFull;
    case StopKind::IoError: break;
  }
  return std::nullopt;
}

std::string_view outcome_word(CopyOutcome outcome) {
  switch (outcome) {
    case CopyOutcome::Completed: return "completed";
    case CopyOutcome::Cancelled: return "cancelled";
    case CopyOutcome::DeviceLost: return "device-lost";
    case CopyOutcome::DestinationFull: return "destination-full";
  }
  return "completed";
}

ImagingEnv system_imaging_env(const os::DiskHost& host, SnapshotSink emit) {
  ImagingEnv env;
  env.host = &host;
  env.emit = std::move(emit);
  env.plan_areas = [](const Source& s) { return plan_metadata_areas(s); };
  return env;
}

bool is_device_image_path(std::string_view path) {
  if (path.size() >= 4 && path.substr(0, 4) == "\\\\.\\") return true;
  if (path.empty() || !is_separator(path.front())) return false;
  size_t i = 0;
  while (i < path.size() && is_separator(path[i])) ++i;
  size_t end = i;
  while (end < path.size() && !is_separator(path[end])) ++end;
  return path.substr(i, end - i) == "dev";
}

std::expected<CopyResult, CommandError> run_imaging(const std::string& source, const std::string& image, bool fragile,
                                                    const CancelFlag& cancel, const ImagingEnv& env) {
  if (is_device_image_path(image)) return refuse(codes::invalid);
  os::DiskHost default_host;
  const os::DiskHost& host = env.host != nullptr ? *env.host : default_host;
  if (auto c = check_destination(host, image, source); !c) return std::unexpected(c.error());
  auto [dir, name] = os::split_path(image);
  if (name.empty() || name == "." || name == "..") return refuse(codes::invalid, image + " names no file");
  // The folder is made and opened once; the image, the mapfile and its temporary file are made
  // in it by name alone, and the folder itself is judged by where it really is.
  auto folder = os::FolderHandle::open_making(dir.empty() ? "." : dir);
  if (!folder) return io_error(folder.error());
  auto folder_place = folder->place();
  if (!folder_place) return io_error(folder_place.error());
  if (auto c = check_opened_destination(host, folder_place->where, source); !c) return std::unexpected(c.error());

  auto src = env.open_source ? env.open_source(source) : open_source(source, true);
  if (!src) return io_error(src.error());
  const uint64_t size = src->length();
  const SourceIdentity current = env.identify ? env.identify(source, *src) : source_identity(host, source, *src);
  std::vector<Extent> areas = env.plan_areas ? env.plan_areas(*src) : std::vector<Extent>{};
  auto job = build_job(imaging_options(fragile, src->sector_size(), std::move(areas), cancel));
  if (!job) return io_error(job.error());
  ProgressContext ctx = make_progress_context(env.clock(), size, env.emit);

  const std::string mapfile = mapfile_path(image);
  const std::string map_name = name + ".map";
  auto text = read_mapfile_text(*folder, map_name);
  if (!text) return std::unexpected(text.error());
  if (*text) {
    auto there = folder->entry(name);
    if (!there) return io_error(there.error());
    if (there->kind == os::EntryKind::Missing)
      return refuse(codes::invalid, mapfile + " exists but the image it describes is missing");
  } else if (auto fresh = check_fresh_image(*folder, name, image); !fresh) {
    return std::unexpected(fresh.error());
  }
  auto loaded = load_map(*text, mapfile, image, size, current);
  if (!loaded) return std::unexpected(loaded.error());

  auto file = open_image(*folder, name, image, source, *src, host);
  if (!file) return std::unexpected(file.error());
  // Another run may have saved the mapfile between our reading it and taking the lock; the
  // map must be the one that goes with the image as it now is.
  auto again = read_mapfile_text(*folder, map_name);
  if (!again) return std::unexpected(again.error());
  if (*again != *text) {
    if (!*again)
      if (auto fresh = check_fresh_image(*folder, name, image); !fresh) return std::unexpected(fresh.error());
    loaded = load_map(*again, mapfile, image, size, current);
    if (!loaded) return std::unexpected(loaded.error());
  }
  const bool fresh_map = !*again;
  text->reset();
  again->reset();
  MapfileSaves saves(*folder, map_name, identity_comment_lines(loaded->identity));
  auto store = [&saves](const ImagingMap& m) { return saves.store(m); };
  // A new image gets its mapfile before it grows: an image never stands long without the
  // mapfile that says whose copy it is.
  if (fresh_map)
    if (auto s = store(loaded->map); !s) return io_error(s.error());
  auto len = file->length();
  if (!len) return io_error(len.error());
  if (*len < size)
    if (auto s = file->set_length(size); !s) return io_error(s.error());

  std::optional<CopyOutcome> outcome;
  {
    FileImage target(std::move(*file));
    ImagingRun run(std::move(loaded->map), mapfile, *src, device_liveness(*src), *job, target, env.clock, env.sleep);
    run.store = store;
    run.make_room = [&saves](const ImagingMap& m) { return saves.make_room(m); };
    RunOutcome end = run_phases(run, ctx);
    outcome = copy_outcome(end);
    if (!outcome) {
      (void)save_mapfile(run);
      return io_error(end.stop->error);
    }
    if (auto s = save_mapfile(run); !s) return io_error(s.error());
  }  // the image closes here, and its lock goes with it

  std::optional<CopySnapshot> last;
  if (auto saved = os::read_whole_file(*folder, map_name, kMaxMapfileBytes)) {
    if (auto m = load_mapfile(*saved, size))
      last = copy_progress_snapshot(*m, size, ctx.started, env.clock(), ctx.baseline.value_or(0), ctx.errors,
                                    whole_seconds(ctx.last_good));
  }
  if (!last) last = ctx.last_snapshot;
  if (!last) return refuse(codes::io);
  if (env.emit) env.emit(*last);
  return CopyResult{*outcome, image, std::move(*last)};
}

std::optional<ExistingCopy> existing_copy(const std::string& image, const std::optional<std::string>& source,
                                          const os::DiskHost& host, const OpenSourceFn& open) {
  auto [dir, name] = os::split_path(image);
  auto folder = os::FolderHandle::open(dir.empty() ? "." : dir);
  if (!folder || name.empty()) return std::nullopt;
  // Another user's image or mapfile is no copy of the user's, to resume or to call complete.
  if (!folder->check_own_file(name)) return std::nullopt;
  auto text = os::read_own_file(*folder, name + ".map", kMaxMapfileBytes);
  if (!text || !valid_utf8(*text)) return std::nullopt;
  // Another disk's copy is no copy of this one: never offered for resuming, never complete.
  if (const SourceIdentity recorded = parse_identity_comments(*text); source && recorded.recorded()) {
    auto src = open ? open(*source) : open_source(*source, false);
    if (!src) return std::nullopt;
    if (!identity_mismatch(recorded, source_identity(host, *source, *src)).empty()) return std::nullopt;
  }
  uint64_t size = 0;
  if (auto there = folder->entry(name); there && there->kind == os::EntryKind::Regular) size = there->size;
  auto map = load_mapfile(*text, size);
  if (!map) return std::nullopt;
  return ExistingCopy{map->bytes_with(BlockStatus::Finished), size, map->current_phase == ImagingPhase::Finished};
}

}  // namespace dm::imaging
