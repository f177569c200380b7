#include "save_worker.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/disks/destination_check.hpp"
#include "engine/os/folder_handle.hpp"
#include "engine/os/output_file.hpp"
#include "engine/work_pool.hpp"
#include "save_folders.hpp"
#include "save_layout.hpp"
#include "save_record.hpp"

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
  std::vector<std::pair<const ListingEntry*, FileState>> faulty;  // the damaged and partial ones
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
    if (f.state == FileState::Damaged || f.state == FileState::Partial) g.faulty.emplace_back(&entries[f.entry], f.state);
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

// A file that fits the save's buffer is read whole and handed to the crew; a longer one streams
// through the buffer.
constexpr uint64_t kCrewFileBytes = kSaveBufferBytes;
// A file whose name and the next this many free names beside it are other files fails.
constexpr int kMaxNamesBeside = 1000;
// A batch is a run of files of one folder: files made in one folder at once only queue for
// its lock, while batches of different folders are written side by side. It is handed over
// whole, since waking a thread for every small file costs about what writing it does.
constexpr size_t kBatchFiles = 32;
constexpr uint64_t kBatchBytes = uint64_t{4} << 20;
// What the crew may hold at once: the save reads ahead at most this far.
constexpr size_t kCrewBatches = 8;

// The save's temporary names: its source, its own random token and a number.
struct PartialNames {
  std::string source;
  std::string token;
  std::atomic<uint64_t> next{0};
};

// Opened exclusively under a name of this save: an existing file, another save's unfinished
// file or another selected file's target is never truncated.
IoResult<os::OutputFile> create_partial(const os::FolderHandle& folder, PartialNames& names, std::string& partial) {
  for (int attempt = 0;; ++attempt) {
    partial = partial_name(names.source, names.token, names.next.fetch_add(1, std::memory_order_relaxed));
    auto f = folder.create_new(partial, os::kUserFileMode);
    if (f || f.error().os_code != EEXIST || attempt == 16) return f;
  }
}

// A name the destination refuses (FAT refuses some letters, some file systems bytes that are
// no UTF-8): the files below such a folder fail, the rest of the save goes on.
bool refused_name(const IoError& e) {
  return e.os_code == EPERM || e.os_code == EINVAL || e.os_code == EILSEQ || e.os_code == ENAMETOOLONG;
}

// The distinct reasons the reply gives for failed files; past this many only the files are named.
constexpr size_t kMaxReasons = 20;

void set_time(const os::OutputFile& file, uint64_t mtime) {
  if (mtime < kUnixEpochFiletime) return;
  const uint64_t ticks = mtime - kUnixEpochFiletime;
  (void)file.set_modified(static_cast<int64_t>(ticks / kTicksPerSecond),
                          static_cast<uint32_t>(ticks % kTicksPerSecond * 100));
}

// Small files read whole, written out by one of the crew. For files of a few kilobytes,
// making, writing and closing the file costs the destination's file system several times
// what reading it from the image costs, so the save reads on while up to three threads write.
struct CrewBatch final : WorkPool::Job {
  struct File {
    // In: where it goes (names in the batch's folder) and what it holds.
    std::string name;
    SaveWriter::Target target;
    std::vector<uint8_t> bytes;
    uint64_t mtime = 0;
    const ListingEntry* entry = nullptr;
    // Out: the written, closed file under its temporary name, or why there is none.
    std::string partial;
    IoStatus status;
  };
  FolderRef folder;                // the files' folder
  PartialNames* names = nullptr;  // the save's names for temporary files
  bool sync = false;
  std::vector<File> files;
  uint64_t bytes = 0;
  std::atomic<bool> finished{false};

  void run() override {
    for (File& f : files) write(f);
    finished.store(true, std::memory_order_release);
  }

  void write(File& f) const {
    auto file = create_partial(*folder, *names, f.partial);
    if (!file) {
      f.status = std::unexpected(file.error());
      return;
    }
    f.status = file->write_all(f.bytes);
    if (f.status) {
      set_time(*file, f.mtime);
      if (sync) f.status = file->sync();
    }
    IoStatus closed = file->close();
    if (f.status && !closed) f.status = closed;
    if (!f.status) (void)folder->remove(f.partial);
    f.bytes = {};
  }
};

// The save of one destination: counts, reports and the files on their way.
class Saver {
 public:
  Saver(const Scan& scan, std::string dest, const CancelFlag& cancel, const EventFn& emit, const SaveOptions& options,
        SaveFolders::Judge judge)
      : scan_(scan), cancel_(cancel), options_(options), sink_(cancel), writer_(options.batch),
        folders_(dest, std::move(judge)),
        // The listing's rule fits the crew too: one per other usable core, at most three.
        crew_(listing_workers(), WorkPool::Order::Oldest) {
    result_.dest = std::move(dest);
    tracker_.failed = &result_.failed;
    tracker_.emit = &emit;
    tracker_.options = &options;
    partials_.token = hex64(os::random_u64());
    partials_.source = save_source_id(scan_);
    folders_.after_enter = options.after_folder;
  }

  // Only reached with files still at the crew when the save was cut short (memory ran out):
  // their temporary files go.
  ~Saver() {
    for (auto& batch : crewed_) {
      try {
        crew_.finish(*batch);
      } catch (...) {
        continue;
      }
      for (auto& f : batch->files)
        if (f.status) (void)batch->folder->remove(f.partial);
    }
  }

  std::expected<SaveResult, CommandError> run(const std::string& partition_dir) {
    const auto start = options_.now();
    auto groups = make_groups(scan_, partition_dir);
    // No file of the disk takes the record's name.
    claims_.claim_file("", std::string(kSaveRecordName));
    for (const SaveGroup& g : groups) {
      faulty_.insert(g.faulty.begin(), g.faulty.end());
      tracker_.files_total += g.files;
      tracker_.bytes_total += g.bytes;
      if (!g.base.empty()) claims_.claim_folder(g.base);
      for (const std::string& f : g.folders) claims_.claim_folder(f);
    }
    tracker_.last = start - std::chrono::seconds(1);
    bool stop = false;
    for (const SaveGroup& g : groups) {
      if (stop) break;
      if (auto made = make_group_folders(g); !made) return std::unexpected(made.error());
      if (&g == &groups.front()) remove_all_leftovers(groups);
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
        if (collect(false) || settle(false)) {
          stop = true;
          break;
        }
      }
      // Both, always: the files written before a stop still take their names.
      const bool crew_full = collect(true);
      if (settle(true) || crew_full) stop = true;
      tracker_.files_offset += g.files;
      tracker_.bytes_offset += g.bytes;
    }
    if (refused_) return std::unexpected(*refused_);
    if (record_ && record_->empty()) {
      // A save that named no file leaves no record of its own behind.
      if (auto root = folders_.enter("", false)) (void)(*root)->remove(kSaveRecordName);
    } else if (record_) {
      (void)record_->sync();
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

  std::expected<void, CommandError> make_group_folders(const SaveGroup& g) {
    bool made = false;
    if (!record_) {
      auto root = folders_.enter("", true, &made);
      if (!root) return std::unexpected(root.error());
      if (made) fresh_.insert("");
      record_ = SaveRecord::open(**root, partials_.source);
      writer_.keep_record(record_.get());
    }
    auto base = folders_.enter(g.base, true, &made);
    if (!base) return std::unexpected(base.error());
    if (made) fresh_.insert(g.base);
    for (const std::string& f : g.folders) {
      if (refused_below(f)) continue;
      auto folder = folders_.enter(f, true, &made);
      // A name the destination refuses fails the files below it one by one, not the whole
      // save.
      if (!folder) {
        const auto& io = folders_.last_io_error();
        // exfat-fuse answers ENOENT for a name it will not hold ("a?b"): the folder above was
        // just entered, so that is the name refused, not a folder gone.
        if (io && (refused_name(*io) || io->os_code == ENOENT)) {
          refused_folders_.emplace(f, f + ": the destination refuses this folder's name (" + io->text() + ")");
          continue;
        }
        return std::unexpected(folder.error());
      }
      if (made) fresh_.insert(f);
    }
    return {};
  }

  // Before any file is written, and only by the save that holds the record: a save of the
  // same source running beside this one keeps its unfinished files.
  void remove_all_leftovers(const std::vector<SaveGroup>& groups) {
    if (!record_ || !record_->sole()) return;
    std::unordered_set<std::string> seen;
    auto clean = [&](const std::string& rel) {
      if (!seen.insert(rel).second) return;
      if (auto folder = folders_.enter(rel, false)) remove_leftovers(**folder);
    };
    clean("");
    for (const SaveGroup& g : groups) {
      clean(g.base);
      for (const std::string& f : g.folders) clean(f);
    }
  }

  // The unfinished files a killed or failed save of this same source left in the folder: its
  // own, never counted, and in the way of nothing but the user's space. Other sources' stay.
  void remove_leftovers(const os::FolderHandle& folder) {
    auto names = folder.names_like(partial_prefix(partials_.source), kPartialSuffix);
    if (!names || names->empty()) return;
    const bool owners = keeps(folder).owners;
    for (const std::string& n : *names) {
      auto there = folder.entry(n);
      if (!there || there->kind != os::EntryKind::Regular || (owners && there->uid != ::geteuid())) continue;
      (void)folder.remove(n);
    }
  }

  // Why the folder rel, or one it lies in, could not be made; none when it could.
  const std::string* refused_below(std::string_view rel) const {
    for (;;) {
      if (auto it = refused_folders_.find(std::string(rel)); it != refused_folders_.end()) return &it->second;
      const size_t slash = rel.rfind('/');
      if (slash == std::string_view::npos) return nullptr;
      rel = rel.substr(0, slash);
    }
  }

  // What the destination shows of its files: owners, inodes that last across mounts.
  struct Keeps {
    bool owners = true;
    bool inodes = true;
  };
  const Keeps& keeps(const os::FolderHandle& folder) {
    auto it = keeps_.find(folder.device());
    if (it == keeps_.end()) it = keeps_.emplace(folder.device(), Keeps{folder.keeps_owners(), folder.keeps_inodes()}).first;
    return it->second;
  }

  // The file at the name is the one this save of the same source wrote there: the record says
  // so, it is still the file the record noted, a regular file with one name, and the user's
  // own where the volume keeps owners (where it keeps none, the identity decides).
  bool saved_before(const os::FolderHandle& folder, const os::EntryInfo& there, const SaveWriter::Target& target,
                    uint64_t size) {
    if (!record_ || there.kind != os::EntryKind::Regular || there.size != size || there.links != 1) return false;
    const Keeps& k = keeps(folder);
    if (k.owners && there.uid != ::geteuid()) return false;
    return record_->holds(SavedLine{target.key, size, target.rel}, there, k.inodes);
  }

  // The crew's files taken in the order they were given: each written one goes to the writer,
  // each failed one is counted. Waits for them all when `all` says so, else only as long as
  // the crew holds more than it may. True when the save must stop.
  bool collect(bool all) {
    if (all) hand_over();
    while (!crewed_.empty()) {
      CrewBatch& batch = *crewed_.front();
      const bool over = crewed_.size() > kCrewBatches;
      if (!all && !over && !batch.finished.load(std::memory_order_acquire)) break;
      crew_.finish(batch);
      for (auto& f : batch.files) {
        if (result_.disk_full) {
          // A file after the one that filled the disk counts as never tried, as it would have
          // been without the crew; its space goes back to the user.
          if (f.status) (void)batch.folder->remove(f.partial);
        } else if (f.status) {
          writer_.add_closed(batch.folder, std::move(f.partial), std::move(f.target), f.entry);
        } else {
          failed(*f.entry, f.status.error());
        }
      }
      crewed_.pop_front();
    }
    return result_.disk_full;
  }

  // The batch being gathered goes to the crew.
  void hand_over() {
    if (!gathering_) return;
    crew_.submit(*gathering_);
    crewed_.push_back(std::move(gathering_));
  }

  // The file failed: named in failed, and why in reasons; a full destination ends the save.
  void failed(const ListingEntry& e, const IoError& err) {
    tracker_.failed_entry(e);
    if (!err.is_cancelled() && result_.reasons.size() < kMaxReasons) {
      std::string why = err.text();
      if (std::find(result_.reasons.begin(), result_.reasons.end(), why) == result_.reasons.end())
        result_.reasons.push_back(std::move(why));
    }
    if (is_full(err)) result_.disk_full = true;
    else result_.errors += 1;
  }

  // A file now in the destination under its own name: named in faulty_files when its data is
  // known to be damaged or partial.
  void note_faulty(const ListingEntry& e) {
    const auto it = faulty_.find(&e);
    if (it == faulty_.end()) return;
    result_.faulty += 1;
    if (result_.faulty_files.size() < kMaxFaultyNames) result_.faulty_files.push_back({relative_name(e.path()), it->second});
  }

  // The files made durable and named (or failed) so far are counted; `all` waits for every
  // file written. True when the save must stop.
  bool settle(bool all) {
    if (all) writer_.finish();
    for (auto& o : writer_.take()) {
      if (o.status) {
        result_.copied += 1;
        result_.copied_bytes += o.entry->size;
        note_faulty(*o.entry);
      } else {
        failed(*o.entry, o.status.error());
      }
    }
    return result_.disk_full;
  }

  Step save_one(const SaveGroup& g, const ListingEntry& e) {
    // Only its folder's index named a file whose record the copy did not read: there is no data
    // to write, and an empty file under its name would pass for a saved one.
    if (scan_.volumes[g.volume].listing.record_unread(e.id))
      return fail(e, IoError::make(IoKind::InvalidData, std::string(e.name()) + ": its record could not be read"));
    const std::string rel = rel_folder_of(g.base, e.folder());
    const std::string base = safe_component(e.name());
    uint64_t k = 1;
    std::string name = claims_.claim_file(rel, base, 1, &k);
    if (const std::string* why = refused_below(rel)) return fail(e, IoError::make(IoKind::InvalidInput, *why));
    // Files of one folder mostly follow each other: the walk down to it is kept.
    auto folder = folders_.enter(rel, true);
    if (!folder) {
      if (const auto& io = folders_.last_io_error()) return fail(e, *io);
      refused_ = folder.error();
      return Step::StopNoProgress;
    }
    SaveWriter::Target target{{}, {}, saved_file_key(g.volume, e), base, k};
    // Nothing can be in a folder this save made but what it put there, under other names. A
    // file found elsewhere counts as saved only when the record says that this source's same
    // file was written there; any other file keeps its name, and this one takes a free name
    // beside it.
    for (int tries = 0;; ++tries) {
      target.rel = rel.empty() ? name : rel + '/' + name;
      if (fresh_.contains(rel)) break;
      auto there = (*folder)->entry(name);
      if (!there) return fail(e, there.error());
      if (there->kind == os::EntryKind::Missing) break;
      if (saved_before(**folder, *there, target, e.size)) {
        result_.skipped += 1;
        result_.skipped_bytes += e.size;
        tracker_.skipped(e);
        note_faulty(e);
        return Step::Next;
      }
      // A link, folder or device at the name is never written through or replaced.
      if (there->kind != os::EntryKind::Regular)
        return fail(e, IoError::make(IoKind::InvalidInput, (*folder)->path_of(name) + " is not a file"));
      if (tries == kMaxNamesBeside)
        return fail(e, IoError::make(IoKind::InvalidInput, (*folder)->path_of(name) +
                                                               " and the names beside it are other files"));
      name = claims_.claim_file(rel, base, k + 1, &k);
    }
    target.name = name;
    target.k = k;
    writer_.watch(*folder);
    if (e.size <= kCrewFileBytes) return hand_to_crew(g, e, *folder, std::move(target));
    // A large file streams on this thread, after every file before it.
    if (collect(true)) return Step::StopNoProgress;
    std::string partial;
    auto file = create_partial(**folder, partials_, partial);
    if (!file) return fail(e, file.error());
    sink_.reset(&*file);
    IoStatus st = scan_.volumes[g.volume].reader->read_entry_data(e.data(), sink_);
    if (st) st = sink_.finish();
    if (!st) {
      (void)file->close();
      (void)(*folder)->remove(partial);
      return read_failed(e, st.error());
    }
    set_time(*file, e.mtime);
    writer_.add(std::move(*file), *folder, std::move(partial), std::move(target), &e);
    // Named at once, not when its flush ends: the page shows what the save is doing now.
    tracker_.copied(e);
    return Step::Next;
  }

  Step hand_to_crew(const SaveGroup& g, const ListingEntry& e, const FolderRef& folder, SaveWriter::Target target) {
    CrewBatch::File f;
    f.bytes.reserve(e.size);
    GatherSink gather(cancel_, f.bytes);
    if (IoStatus st = scan_.volumes[g.volume].reader->read_entry_data(e.data(), gather); !st)
      return read_failed(e, st.error());
    if (gathering_ && gathering_->folder != folder) hand_over();
    if (!gathering_) {
      gathering_ = std::make_unique<CrewBatch>();
      gathering_->folder = folder;
      gathering_->names = &partials_;
      gathering_->sync = writer_.syncs_each_file();
    }
    f.name = target.name;
    f.target = std::move(target);
    f.mtime = e.mtime;
    f.entry = &e;
    gathering_->bytes += f.bytes.size();
    gathering_->files.push_back(std::move(f));
    if (gathering_->files.size() >= kBatchFiles || gathering_->bytes >= kBatchBytes) hand_over();
    tracker_.copied(e);
    return Step::Next;
  }

  // The file's data could not be delivered (its temporary file, if any, is gone already).
  Step read_failed(const ListingEntry& e, const IoError& err) {
    if (err.is_cancelled() || (cancel_.is_cancelled() && err.is_interrupted())) {
      result_.cancelled = true;
      return Step::StopNoProgress;
    }
    return fail(e, err);
  }

  Step fail(const ListingEntry& e, const IoError& err) {
    // Counted after every file before it, so that a full disk stops the save at this file.
    if (collect(true)) return Step::StopNoProgress;
    failed(e, err);
    return is_full(err) ? Step::StopNoProgress : Step::Next;
  }

  const Scan& scan_;
  const CancelFlag& cancel_;
  const SaveOptions& options_;
  SaveSink sink_;
  // Opened with the destination; declared before the writer, whose last flush writes to it.
  std::unique_ptr<SaveRecord> record_;
  SaveWriter writer_;
  SaveResult result_;
  SaveTracker tracker_;
  TargetClaims claims_;
  PartialNames partials_;
  SaveFolders folders_;
  std::unordered_map<std::string, std::string> refused_folders_;  // relative folder: why it is not there
  std::unordered_map<uint64_t, Keeps> keeps_;                     // by file system
  std::optional<CommandError> refused_;    // a folder on the source: the save ends with it
  std::unordered_set<std::string> fresh_;  // folders this save made, relative to the destination
  std::unordered_map<const ListingEntry*, FileState> faulty_;  // the selected damaged and partial files
  // The batches with the crew, oldest first, and the one being gathered; declared before the
  // crew, which is stopped first.
  std::deque<std::unique_ptr<CrewBatch>> crewed_;
  std::unique_ptr<CrewBatch> gathering_;
  WorkPool crew_;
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
  j["faulty"] = r.faulty;
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const FaultyFile& f : r.faulty_files) {
    nlohmann::ordered_json one = nlohmann::ordered_json::object();
    one["name"] = f.name;
    one["state"] = file_state_word(f.state);
    files.push_back(std::move(one));
  }
  j["faulty_files"] = std::move(files);
  j["skipped_bytes"] = r.skipped_bytes;
  j["reasons"] = r.reasons;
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
  Saver saver(scan, dest, cancel, emit, options, nullptr);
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
  // The path was judged before anything was made; every folder the save then writes in is
  // judged again by where it really is, from its open handle, so no link followed on the way
  // and no folder swapped meanwhile can reach the source.
  SaveFolders::Judge judge = [&host, &avoid_disk](const os::FolderHandle& folder) -> std::expected<void, CommandError> {
    auto place = folder.place();
    if (!place) return std::unexpected(error_from_io(place.error()));
    return check_opened_destination(host, place->where, avoid_disk);
  };
  Saver saver(scan, dest, cancel, emit, options, std::move(judge));
  auto r = saver.run(partition_dir);
  if (!r) return std::unexpected(r.error());
  return r;
}

}  // namespace dm
