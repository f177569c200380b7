#include "save_writer.hpp"

#include <algorithm>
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
  if (limits_.each_file) {
    Pending p{std::move(folder), std::move(partial), std::move(target), entry};
    IoStatus st = name_file(p, record_, false);
    if (!st) (void)p.folder->remove(p.partial);
    ready_.push_back(Outcome{entry, std::move(st)});
    return;
  }
  waiting_.bytes += entry->size;
  waiting_.files.push_back(Pending{std::move(folder), std::move(partial), std::move(target), entry});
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

IoStatus SaveWriter::name_file(Pending& p, SaveRecord* record, bool recorded) {
  SavedLine line{p.target.key, p.entry->size, p.target.rel};
  if (record && !recorded) {
    if (auto st = record->add(std::span(&line, 1)); !st) return st;
  }
  // The name can have been taken since it was looked at: by another program, or by a file of
  // this save that the destination holds for the same name (a case it folds otherwise). The
  // file then takes a free name beside it, as a save does for a name it finds taken.
  const std::string dir = p.target.rel.substr(0, p.target.rel.size() - std::min(p.target.rel.size(), p.target.name.size()));
  std::string name = p.target.name;
  for (uint64_t k = 2;; ++k) {
    IoStatus st = p.folder->rename_new(p.partial, name);
    if (st || st.error().os_code != EEXIST || k > 100) {
      if (!st && record) (void)record->add(std::span(&line, 1), true);
      return st;
    }
    if (record) (void)record->add(std::span(&line, 1), true);
    name = name_with_suffix(p.target.name, " (" + std::to_string(k) + ")");
    line.target = dir + name;
    if (record) {
      if (auto added = record->add(std::span(&line, 1)); !added) return added;
    }
  }
}

std::vector<SaveWriter::Outcome> SaveWriter::flush(Batch batch, Folders* folders, SaveRecord* record) {
  // One flush per file system the files lie on (a folder of the destination may be another
  // file system's mount point).
  std::map<uint64_t, IoStatus> synced;
  for (const Pending& p : batch.files) {
    const uint64_t device = p.folder->device();
    if (synced.contains(device)) continue;
    std::shared_ptr<const os::FolderHandle> handle;
    {
      std::lock_guard lock(folders->lock);
      handle = folders->by_device.at(device);
    }
    synced.emplace(device, handle->sync_filesystem());
  }
  // The lines of the files about to take their names, in one write.
  IoStatus recorded;
  if (record) {
    std::vector<SavedLine> lines;
    lines.reserve(batch.files.size());
    for (const Pending& p : batch.files)
      if (synced.at(p.folder->device())) lines.push_back(SavedLine{p.target.key, p.entry->size, p.target.rel});
    recorded = record->add(lines);
  }
  std::vector<Outcome> out;
  out.reserve(batch.files.size());
  for (Pending& p : batch.files) {
    IoStatus st = synced.at(p.folder->device());
    if (st) st = recorded;
    if (st) st = name_file(p, record, true);
    if (!st) (void)p.folder->remove(p.partial);
    out.push_back(Outcome{p.entry, std::move(st)});
  }
  return out;
}

}  // namespace dm
