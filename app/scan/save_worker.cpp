#include "save_worker.hpp"

#include <cerrno>
#include <cstdio>
#include <set>

#include "engine/disks/destination_check.hpp"
#include "engine/os/output_file.hpp"
#include "save_layout.hpp"

namespace dm {

namespace {

using Clock = SaveOptions::Clock;

// FILETIME of 1970-01-01 00:00:00 UTC, and its ticks per second.
constexpr uint64_t kUnixEpochFiletime = 116444736000000000ull;
constexpr uint64_t kTicksPerSecond = 10000000ull;

struct SaveGroup {
  uint32_t volume = 0;
  std::string base;                  // relative to the destination; "" for the destination itself
  std::vector<std::string> folders;  // relative to the destination, parents first
  std::vector<const ListingEntry*> entries;
  uint64_t files = 0;
  uint64_t bytes = 0;
};

// The folder below the destination of the entry's folder, made of safe components.
std::string rel_folder_of(std::string_view base, const Path& folder) {
  std::string rel(base);
  for (std::string_view c : folder) {
    if (!rel.empty()) rel += '/';
    rel += safe_component(c);
  }
  return rel;
}

std::vector<SaveGroup> make_groups(const Scan& scan, const std::string& partition_dir) {
  std::vector<uint8_t> selection;
  {
    std::lock_guard lock(scan.selection_lock);
    selection = scan.selection;
  }
  std::vector<SaveGroup> groups(scan.volumes.size());
  const size_t n = std::min(selection.size(), scan.files.size());
  for (size_t id = 0; id < n; ++id) {
    if (selection[id] != 1) continue;
    const ScanFile& f = scan.files[id];
    if (f.volume >= scan.volumes.size()) continue;
    const auto& entries = scan.volumes[f.volume].listing.entries;
    if (f.entry >= entries.size()) continue;
    SaveGroup& g = groups[f.volume];
    g.entries.push_back(&entries[f.entry]);
    g.files += 1;
    g.bytes += entries[f.entry].size;
  }
  std::vector<SaveGroup> out;
  size_t partitions = 0;
  for (uint32_t v = 0; v < groups.size(); ++v) {
    if (groups[v].entries.empty()) continue;
    groups[v].volume = v;
    if (!scan.volumes[v].is_carved()) ++partitions;
    out.push_back(std::move(groups[v]));
  }
  for (SaveGroup& g : out) {
    const ScanVolume& vol = scan.volumes[g.volume];
    if (partitions >= 2 && !vol.is_carved()) g.base = partition_folder(partition_dir, vol.number);
    std::set<Path> prefixes;
    const Path* last_folder = nullptr;
    for (const ListingEntry* e : g.entries) {
      // Files of one folder mostly follow each other: their prefixes are known already.
      if (&e->folder() == last_folder) continue;
      last_folder = &e->folder();
      Path prefix;
      for (std::string_view c : *last_folder) {
        prefix.push_back(c);
        prefixes.insert(prefix);
      }
    }
    for (const Path& p : prefixes) {
      std::string rel(g.base);
      for (std::string_view c : p) {
        if (!rel.empty()) rel += '/';
        rel += safe_component(c);
      }
      g.folders.push_back(std::move(rel));
    }
  }
  return out;
}

std::string hex64(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

bool is_full(const IoError& e) { return e.kind == IoKind::StorageFull; }

// The save of one destination: counts, reports and the files on their way.
class Saver {
 public:
  Saver(const Scan& scan, std::string dest, const CancelFlag& cancel, const EventFn& emit, const SaveOptions& options)
      : scan_(scan), cancel_(cancel), options_(options), sink_(cancel), writer_(options.batch) {
    result_.dest = std::move(dest);
    tracker_.failed = &result_.failed;
    tracker_.emit = &emit;
    tracker_.options = &options;
    token_ = hex64(os::random_u64());
  }

  std::expected<SaveResult, CommandError> run(const std::string& partition_dir) {
    const auto start = options_.now();
    auto groups = make_groups(scan_, partition_dir);
    for (const SaveGroup& g : groups) {
      tracker_.files_total += g.files;
      tracker_.bytes_total += g.bytes;
      if (!g.base.empty()) claims_.claim_folder(g.base);
      for (const std::string& f : g.folders) claims_.claim_folder(f);
    }
    tracker_.last = start - std::chrono::seconds(1);
    bool stop = false;
    for (const SaveGroup& g : groups) {
      if (stop) break;
      if (auto made = make_group_folders(g); !made) return std::unexpected(error_from_io(made.error()));
      uint64_t n = 0, b = 0;
      for (const ListingEntry* e : g.entries) {
        if (cancel_.is_cancelled()) {
          result_.cancelled = true;
          stop = true;
          break;
        }
        switch (save_one(g, *e)) {
          case Step::Next: break;
          case Step::StopNoProgress: stop = true; break;
        }
        if (stop) break;
        n += 1;
        b += e->size;
        tracker_.progress(n, b);
        if (settle(false)) {
          stop = true;
          break;
        }
      }
      if (settle(true)) stop = true;
      tracker_.files_offset += g.files;
      tracker_.bytes_offset += g.bytes;
    }
    emit_save_progress(*tracker_.emit, SaveProgress{result_.copied + result_.skipped, tracker_.files_total,
                                                    result_.copied_bytes, tracker_.bytes_total, tracker_.current});
    const auto took = options_.now() - start;
    result_.elapsed_secs = took.count() > 0 ? static_cast<uint64_t>(
                                                  std::chrono::duration_cast<std::chrono::seconds>(took).count())
                                            : 0;
    return std::move(result_);
  }

 private:
  enum class Step { Next, StopNoProgress };

  IoStatus make_group_folders(const SaveGroup& g) {
    if (!dest_abs_) {
      auto abs = os::absolute_path(result_.dest);
      if (!abs) return std::unexpected(abs.error());
      dest_abs_ = std::move(*abs);
    }
    if (auto made = os::make_folders(absolute(g.base)); !made) return made;
    for (const std::string& f : g.folders) {
      auto made = os::make_folders(absolute(f));
      // A path longer than Linux takes (PATH_MAX, 4096 bytes; NTFS allows far longer) fails
      // the files below it one by one, not the whole save.
      if (!made && made.error().os_code != ENAMETOOLONG) return made;
    }
    return {};
  }

  std::string absolute(std::string_view rel) const {
    if (rel.empty()) return *dest_abs_;
    std::string out = *dest_abs_;
    if (out.back() != '/') out += '/';
    out += rel;
    return out;
  }

  // The file failed: named in failed; a full destination ends the save.
  void failed(const ListingEntry& e, const IoError& err) {
    tracker_.failed_entry(e);
    if (is_full(err)) result_.disk_full = true;
    else result_.errors += 1;
  }

  // The files made durable and named (or failed) so far are counted; `all` waits for every
  // file written. True when the save must stop.
  bool settle(bool all) {
    if (all) writer_.finish();
    for (auto& o : writer_.take()) {
      if (o.status) {
        result_.copied += 1;
        result_.copied_bytes += o.entry->size;
      } else {
        failed(*o.entry, o.status.error());
      }
    }
    return result_.disk_full;
  }

  Step save_one(const SaveGroup& g, const ListingEntry& e) {
    const std::string folder = rel_folder_of(g.base, e.folder());
    const std::string name = claims_.claim_file(folder, safe_component(e.name()));
    const std::string parent = absolute(folder);
    std::string target = parent;
    if (target.back() != '/') target += '/';
    target += name;
    if (auto size = os::regular_file_size(target); size && *size == e.size) {
      result_.skipped += 1;
      tracker_.skipped(e);
      return Step::Next;
    }
    // Files of one folder mostly follow each other: the folder is made (or found) once.
    if (parent != made_folder_) {
      if (auto made = os::make_folders(parent); !made) return fail(e, made.error());
      made_folder_ = parent;
    }
    std::string partial;
    auto file = create_partial(parent, name, partial);
    if (!file) return fail(e, file.error());
    if (auto watched = writer_.watch(*file, parent); !watched) {
      (void)file->close();
      (void)os::remove_file(partial);
      return fail(e, watched.error());
    }
    sink_.reset(&*file);
    IoStatus st = scan_.volumes[g.volume].reader->read_entry_data(e.data(), sink_);
    if (st) st = sink_.finish();
    if (!st) {
      (void)file->close();
      (void)os::remove_file(partial);
      if (st.error().is_cancelled() || (cancel_.is_cancelled() && st.error().is_interrupted())) {
        result_.cancelled = true;
        return Step::StopNoProgress;
      }
      return fail(e, st.error());
    }
    set_time(*file, e.mtime);
    writer_.add(std::move(*file), std::move(partial), std::move(target), &e);
    // Named at once, not when its flush ends: the page shows what the save is doing now.
    tracker_.copied(e);
    return Step::Next;
  }

  Step fail(const ListingEntry& e, const IoError& err) {
    failed(e, err);
    return is_full(err) ? Step::StopNoProgress : Step::Next;
  }

  // Opened exclusively under a name of this save: an existing file, another save's unfinished
  // file or another selected file's target is never truncated.
  IoResult<os::OutputFile> create_partial(const std::string& parent, const std::string& name, std::string& partial) {
    for (int attempt = 0;; ++attempt) {
      const std::string token = attempt == 0 ? token_ : token_ + "-" + std::to_string(attempt);
      partial = parent;
      if (partial.back() != '/') partial += '/';
      partial += partial_name(name, token);
      auto f = os::OutputFile::create_new(partial);
      if (f || f.error().os_code != EEXIST || attempt == 16) return f;
    }
  }

  static void set_time(const os::OutputFile& file, uint64_t mtime) {
    if (mtime < kUnixEpochFiletime) return;
    const uint64_t ticks = mtime - kUnixEpochFiletime;
    (void)file.set_modified(static_cast<int64_t>(ticks / kTicksPerSecond),
                            static_cast<uint32_t>(ticks % kTicksPerSecond * 100));
  }

  const Scan& scan_;
  const CancelFlag& cancel_;
  const SaveOptions& options_;
  SaveSink sink_;
  SaveWriter writer_;
  SaveResult result_;
  SaveTracker tracker_;
  TargetClaims claims_;
  std::string token_;
  std::optional<std::string> dest_abs_;
  std::string made_folder_;
};

}  // namespace

nlohmann::ordered_json save_progress_value(const SaveProgress& p) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["files_done"] = p.files_done;
  j["files_total"] = p.files_total;
  j["bytes_done"] = p.bytes_done;
  j["bytes_total"] = p.bytes_total;
  j["current"] = p.current;
  return j;
}

nlohmann::ordered_json save_result_value(const SaveResult& r) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["copied"] = r.copied;
  j["copied_bytes"] = r.copied_bytes;
  j["skipped"] = r.skipped;
  j["errors"] = r.errors;
  j["failed"] = r.failed;
  j["disk_full"] = r.disk_full;
  j["cancelled"] = r.cancelled;
  j["dest"] = r.dest;
  j["elapsed_secs"] = r.elapsed_secs;
  return j;
}

void emit_save_progress(const EventFn& emit, const SaveProgress& progress) {
  if (emit) emit("save", save_progress_value(progress));
}

void SaveTracker::copied(const ListingEntry& e) { current = relative_name(e.path()); }
void SaveTracker::skipped(const ListingEntry& e) { current = relative_name(e.path()); }

void SaveTracker::failed_entry(const ListingEntry& e) {
  if (failed && failed->size() < kMaxFailedNames) failed->push_back(relative_name(e.path()));
}

void SaveTracker::progress(uint64_t n, uint64_t b) {
  const auto now = options->now();
  if (now < last || now - last < std::chrono::milliseconds(250)) return;
  last = now;
  emit_save_progress(*emit, SaveProgress{files_offset + n, files_total, bytes_offset + b, bytes_total, current});
}

std::expected<SaveResult, CommandError> save_selection(const Scan& scan, const std::string& dest,
                                                       const std::string& partition_dir, const CancelFlag& cancel,
                                                       const EventFn& emit, const SaveOptions& options) {
  Saver saver(scan, dest, cancel, emit, options);
  auto r = saver.run(partition_dir);
  if (!r) return std::unexpected(r.error());
  return r;
}

std::expected<SaveResult, CommandError> run_save(const Scan& scan, const std::string& dest,
                                                 const std::optional<std::string>& avoid_disk,
                                                 const std::string& partition_dir, const CancelFlag& cancel,
                                                 const EventFn& emit, const os::DiskHost& host,
                                                 const SaveOptions& options) {
  if (auto ok = check_destination(host, dest, avoid_disk); !ok) return std::unexpected(ok.error());
  return save_selection(scan, dest, partition_dir, cancel, emit, options);
}

}  // namespace dm
