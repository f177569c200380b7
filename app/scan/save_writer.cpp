#include "save_writer.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "save_layout.hpp"

namespace dm {

namespace {

// A large file's writeback is started every this many bytes, so that its dirty pages do not
// pile up until the flush.
constexpr uint64_t kKickBytes = uint64_t{8} << 20;

}  // namespace

SaveSink::SaveSink(CancelFlag cancel) : cancel_(std::move(cancel)), buf_(kSaveBufferBytes) {}

void SaveSink::reset(const os::OutputFile* file) {
  file_ = file;
  used_ = 0;
  written_ = 0;
  kicked_ = 0;
}

IoStatus SaveSink::put(Bytes bytes) {
  if (auto w = file_->write_all(bytes); !w) return w;
  written_ += bytes.size();
  if (written_ - kicked_ >= kKickBytes) {
    file_->start_writeback(kicked_, written_ - kicked_);
    kicked_ = written_;
  }
  return {};
}

IoStatus SaveSink::drain() {
  if (used_ == 0) return {};
  auto w = put(Bytes(buf_.data(), used_));
  used_ = 0;
  return w;
}

IoStatus SaveSink::write(Bytes piece) {
  if (cancel_.is_cancelled()) return io_fail(IoKind::Cancelled, "the save was stopped");
  while (!piece.empty()) {
    // A whole buffer's worth arriving while the buffer is empty goes straight to the file.
    if (used_ == 0 && piece.size() >= buf_.size()) {
      const size_t n = piece.size() - piece.size() % buf_.size();
      if (auto w = put(piece.first(n)); !w) return w;
      piece = piece.subspan(n);
      continue;
    }
    const size_t n = std::min(piece.size(), buf_.size() - used_);
    std::memcpy(buf_.data() + used_, piece.data(), n);
    used_ += n;
    piece = piece.subspan(n);
    if (used_ == buf_.size()) {
      if (auto w = drain(); !w) return w;
    }
  }
  return {};
}

IoStatus SaveSink::finish() {
  if (auto w = drain(); !w) return w;
  // The tail of a large file goes now; small files wait for their group's flush, where the
  // file system writes them together.
  if (kicked_ > 0 && written_ > kicked_) file_->start_writeback(kicked_, written_ - kicked_);
  kicked_ = written_;
  return {};
}

IoStatus GatherSink::write(Bytes piece) {
  if (cancel_.is_cancelled()) return io_fail(IoKind::Cancelled, "the save was stopped");
  out_.insert(out_.end(), piece.begin(), piece.end());
  return {};
}

SaveWriter::~SaveWriter() {
  if (running_.valid()) running_.wait();
  for (auto& p : waiting_.files) (void)p.folder->remove(p.partial);
}

void SaveWriter::watch(const std::shared_ptr<const os::FolderHandle>& folder) {
  std::lock_guard lock(folders_->lock);
  // The first folder seen on a file system stands for it: it was opened before any file there
  // was written.
  folders_->by_device.try_emplace(folder->device(), folder);
}

void SaveWriter::add(os::OutputFile file, std::shared_ptr<const os::FolderHandle> folder, std::string partial,
                     Target target, const ListingEntry* entry) {
  IoStatus st = limits_.each_file ? file.sync() : IoStatus{};
  // close can report a delayed write error on some file systems (NFS): the file fails here.
  IoStatus closed = file.close();
  if (st && !closed) st = closed;
  if (!st) {
    (void)folder->remove(partial);
    ready_.push_back(Outcome{entry, std::move(st)});
    return;
  }
  add_closed(std::move(folder), std::move(partial), std::move(target), entry);
}

void SaveWriter::add_closed(std::shared_ptr<const os::FolderHandle> folder, std::string partial, Target target,
                            const ListingEntry* entry) {
  waiting_.bytes += entry->size;
  waiting_.files.push_back(Pending{std::move(folder), std::move(partial), std::move(target), entry});
  // Each file on its own (for measuring): flushed and named before the next one is written.
  if (limits_.each_file) {
    pump(true);
    pump(true);
    return;
  }
  const bool over = waiting_.files.size() >= limits_.files || waiting_.bytes >= limits_.bytes;
  pump(over);
}

void SaveWriter::pump(bool wait) {
  if (running_.valid() && (wait || running_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
    for (auto& o : running_.get()) ready_.push_back(std::move(o));
  }
  const auto now = std::chrono::steady_clock::now();
  if (!running_.valid() && !waiting_.files.empty() && (wait || now - last_start_ >= limits_.interval)) {
    last_start_ = now;
    Batch b = std::move(waiting_);
    waiting_ = Batch{};
    try {
      running_ = std::async(std::launch::async, &SaveWriter::flush, b, folders_.get(), record_);
    } catch (const std::system_error&) {
      // No thread to be had: the flush runs here instead.
      for (auto& o : flush(std::move(b), folders_.get(), record_)) ready_.push_back(std::move(o));
    }
  }
}

void SaveWriter::finish() {
  // One flush after the other, never two at once: a flush's write-back error is reported to
  // whichever call asks first, and must fail the files it may concern.
  while (running_.valid() || !waiting_.files.empty()) pump(true);
}

std::vector<SaveWriter::Outcome> SaveWriter::take() {
  std::vector<Outcome> out = std::move(ready_);
  ready_.clear();
  return out;
}

namespace {

// The names a file tries beside a taken one before it fails.
constexpr uint64_t kMaxNamesTried = 1000;

bool refused_name(const IoError& e) {
  return e.os_code == EPERM || e.os_code == EINVAL || e.os_code == EILSEQ || e.os_code == ENAMETOOLONG;
}

// Every file system the files lie on flushed once, through the folder opened first there (a
// folder of the destination may be another file system's mount point); `wanted` picks the
// files whose file systems count.
template <typename Wanted>
std::map<uint64_t, IoStatus> sync_filesystems(const std::vector<SaveWriter::Outcome>& out,
                                              const std::vector<std::shared_ptr<const os::FolderHandle>>& folders,
                                              std::mutex& lock,
                                              const std::map<uint64_t, std::shared_ptr<const os::FolderHandle>>& by_device,
                                              const Wanted& wanted) {
  std::map<uint64_t, IoStatus> synced;
  for (size_t i = 0; i < folders.size(); ++i) {
    if (!wanted(out[i])) continue;
    const uint64_t device = folders[i]->device();
    if (synced.contains(device)) continue;
    std::shared_ptr<const os::FolderHandle> handle;
    {
      std::lock_guard guard(lock);
      handle = by_device.at(device);
    }
    synced.emplace(device, handle->sync_filesystem());
  }
  return synced;
}

IoError stopped_accepting(const IoError& why) {
  return IoError::make(why.kind == IoKind::StorageFull ? IoKind::StorageFull : IoKind::Other,
                       "the destination stopped accepting writes: " + why.text());
}

}  // namespace

IoStatus SaveWriter::name_file(Pending& p, SavedLine& line) {
  // The name can have been taken since it was looked at: by another program, or by a file of
  // this save that the destination holds for the same name (a case it folds otherwise). The
  // file then takes the next name of its sequence, as a save does for a name it finds taken.
  const std::string dir = p.target.rel.substr(0, p.target.rel.size() - std::min(p.target.rel.size(), p.target.name.size()));
  for (;;) {
    IoStatus st = p.folder->rename_new(p.partial, p.target.name);
    if (st) break;
    if (refused_name(st.error()))
      return io_fail(IoKind::InvalidInput,
                     p.folder->path_of(p.target.name) + ": the destination refuses this name (" + st.error().text() + ")");
    if (st.error().os_code != EEXIST || p.target.k >= kMaxNamesTried) return st;
    p.target.k += 1;
    p.target.name = nth_name(p.target.base, p.target.k);
    p.target.rel = dir + p.target.name;
  }
  line = SavedLine{p.target.key, p.entry->size, p.target.rel};
  // Which file took the name, as the destination shows it now: what a save run again checks.
  if (auto there = p.folder->entry(p.target.name); there && there->kind == os::EntryKind::Regular) {
    line.ino = there->ino;
    line.mtime_secs = there->mtime_secs;
  }
  return {};
}

std::vector<SaveWriter::Outcome> SaveWriter::flush(Batch batch, Folders* folders, SaveRecord* record) {
  const size_t n = batch.files.size();
  std::vector<Outcome> out;
  std::vector<std::shared_ptr<const os::FolderHandle>> where;
  out.reserve(n);
  where.reserve(n);
  for (const Pending& p : batch.files) {
    out.push_back(Outcome{p.entry, {}});
    where.push_back(p.folder);
  }
  auto all = [](const Outcome&) { return true; };
  auto named = [](const Outcome& o) { return o.status.has_value(); };
  // The bytes first: no name over bytes that are not on the device.
  const auto data = sync_filesystems(out, where, folders->lock, folders->by_device, all);
  for (size_t i = 0; i < n; ++i) {
    Pending& p = batch.files[i];
    IoStatus st = data.at(p.folder->device());
    if (!st) st = std::unexpected(stopped_accepting(st.error()));
    SavedLine line;
    if (st) st = name_file(p, line);
    if (!st) {
      (void)p.folder->remove(p.partial);
      out[i].status = std::move(st);
      continue;
    }
    // The line at once: a save killed now leaves at most this one file that its next run
    // does not know and saves again beside.
    if (record) {
      if (auto added = record->add(std::span(&line, 1)); !added) {
        // With its name given back, nothing stands there that was not counted.
        (void)p.folder->remove(p.target.name);
        out[i].status = std::unexpected(added.error());
      }
    }
  }
  // The names and lines next: a file is counted only once both would survive a power loss.
  IoStatus record_synced = record ? record->sync() : IoStatus{};
  const auto names = sync_filesystems(out, where, folders->lock, folders->by_device, named);
  for (size_t i = 0; i < n; ++i) {
    if (!out[i].status) continue;
    IoStatus st = names.at(where[i]->device());
    if (st) st = record_synced;
    if (!st) out[i].status = std::unexpected(stopped_accepting(st.error()));
  }
  return out;
}

}  // namespace dm
