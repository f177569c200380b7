#include "imaging_job.hpp"

#include <utility>

#include "../disks/destination_check.hpp"
#include "../ntfs/priority_areas.hpp"
#include "../os/job_files.hpp"
#include "../os/output_file.hpp"
#include "mapfile.hpp"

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

// The mapfile's text, or none when there is no mapfile.
std::expected<std::optional<std::string>, CommandError> read_mapfile_text(const std::string& path) {
  auto text = os::read_whole_file(path, kMaxMapfileBytes);
  if (!text) {
    if (text.error().kind == IoKind::NotFound) return std::nullopt;
    return io_error(text.error());
  }
  if (!valid_utf8(*text)) return io_error(IoError::make(IoKind::InvalidData, "the map file is not valid UTF-8"));
  return std::optional<std::string>(std::move(*text));
}

// The map a mapfile text gives for this source. A mapfile whose blocks end anywhere but at the
// source's length describes another disk (another disk now at the same path, a bridge that
// reports a wrong capacity): resuming from it would merge two disks into one image.
std::expected<ImagingMap, CommandError> map_from_text(const std::string& text, const std::string& path, uint64_t size) {
  uint64_t end = 0;
  auto map = parse_mapfile(text, size, &end);
  if (!map) return refuse(codes::invalid, path + " is not a valid map file");
  if (end != size)
    return refuse(codes::invalid, path + " describes a disk of " + std::to_string(end) + " bytes, not this one of " +
                                      std::to_string(size) + " bytes");
  return std::move(*map);
}

std::string parent_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

uint64_t whole_seconds(std::chrono::nanoseconds d) {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  return s > 0 ? static_cast<uint64_t>(s) : 0;
}

// The image opened, locked and judged by where it really is. Until this succeeds nothing is
// extended or written.
std::expected<os::OutputFile, CommandError> open_image(const std::string& image, const std::string& source,
                                                       const DeviceSource& src, const os::DiskHost& host) {
  auto file = os::OutputFile::open_read_write(image);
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
  if (auto s = os::create_folders(parent_of(image)); !s) return io_error(s.error());

  auto src = env.open_source ? env.open_source(source) : open_source(source, true);
  if (!src) return io_error(src.error());
  const uint64_t size = src->length();
  std::vector<Extent> areas = env.plan_areas ? env.plan_areas(*src) : std::vector<Extent>{};
  auto job = build_job(imaging_options(fragile, src->sector_size(), std::move(areas), cancel));
  if (!job) return io_error(job.error());
  ProgressContext ctx = make_progress_context(env.clock(), size, env.emit);

  const std::string mapfile = mapfile_path(image);
  auto text = read_mapfile_text(mapfile);
  if (!text) return std::unexpected(text.error());
  if (*text && !os::file_length(image))
    return refuse(codes::invalid, mapfile + " exists but the image it describes is missing");
  ImagingMap map = new_map(size);
  if (*text) {
    auto parsed = map_from_text(**text, mapfile, size);
    if (!parsed) return std::unexpected(parsed.error());
    map = std::move(*parsed);
  }

  auto file = open_image(image, source, *src, host);
  if (!file) return std::unexpected(file.error());
  // Another run may have saved the mapfile between our reading it and taking the lock; the
  // map must be the one that goes with the image as it now is.
  auto again = read_mapfile_text(mapfile);
  if (!again) return std::unexpected(again.error());
  if (*again != *text) {
    map = new_map(size);
    if (*again) {
      auto parsed = map_from_text(**again, mapfile, size);
      if (!parsed) return std::unexpected(parsed.error());
      map = std::move(*parsed);
    }
  }
  text->reset();
  again->reset();
  auto len = file->length();
  if (!len) return io_error(len.error());
  if (*len < size)
    if (auto s = file->set_length(size); !s) return io_error(s.error());

  std::optional<CopyOutcome> outcome;
  {
    FileImage target(std::move(*file));
    ImagingRun run(std::move(map), mapfile, *src, device_liveness(*src), *job, target, env.clock, env.sleep);
    RunOutcome end = run_phases(run, ctx);
    outcome = copy_outcome(end);
    if (!outcome) {
      (void)save_mapfile(run);
      return io_error(end.stop->error);
    }
    if (auto s = save_mapfile(run); !s) return io_error(s.error());
  }  // the image closes here, and its lock goes with it

  std::optional<CopySnapshot> last;
  if (auto saved = os::read_whole_file(mapfile, kMaxMapfileBytes)) {
    if (auto m = load_mapfile(*saved, size))
      last = copy_progress_snapshot(*m, size, ctx.started, env.clock(), ctx.baseline.value_or(0), ctx.errors,
                                    whole_seconds(ctx.last_good));
  }
  if (!last) last = ctx.last_snapshot;
  if (!last) return refuse(codes::io);
  if (env.emit) env.emit(*last);
  return CopyResult{*outcome, image, std::move(*last)};
}

std::optional<ExistingCopy> existing_copy(const std::string& image) {
  auto text = os::read_whole_file(mapfile_path(image), kMaxMapfileBytes);
  if (!text || !valid_utf8(*text)) return std::nullopt;
  uint64_t size = os::file_length(image).value_or(0);
  auto map = load_mapfile(*text, size);
  if (!map) return std::nullopt;
  return ExistingCopy{map->bytes_with(BlockStatus::Finished), size, map->current_phase == ImagingPhase::Finished};
}

}  // namespace dm::imaging
