#include "save_writer.hpp"

#include <algorithm>
#include <cstring>

namespace dm {

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;
// Writeback is started every this many bytes, so that a large file's dirty pages do not pile
// up until its fsync.
constexpr uint64_t kKickBytes = uint64_t{8} << 20;

}  // namespace

SaveSink::SaveSink(CancelFlag cancel) : cancel_(std::move(cancel)), buf_(kBufferBytes) {}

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
  if (written_ > kicked_) file_->start_writeback(kicked_, written_ - kicked_);
  kicked_ = written_;
  return {};
}

SaveWriter::~SaveWriter() {
  for (auto& p : pending_) {
    (void)p.file.close();
    (void)os::remove_file(p.partial);
  }
}

void SaveWriter::add(os::OutputFile file, std::string partial, std::string target, const ListingEntry* entry) {
  bytes_ += entry->size;
  pending_.push_back(Pending{std::move(file), std::move(partial), std::move(target), entry});
}

std::vector<SaveWriter::Outcome> SaveWriter::flush() {
  std::vector<Outcome> out;
  out.reserve(pending_.size());
  for (auto& p : pending_) out.push_back(Outcome{p.entry, p.file.sync()});
  for (size_t i = 0; i < pending_.size(); ++i) {
    Pending& p = pending_[i];
    IoStatus& st = out[i].status;
    auto closed = p.file.close();
    if (st && !closed) st = closed;
    if (st) st = os::rename_file(p.partial, p.target);
    if (!st) (void)os::remove_file(p.partial);
  }
  pending_.clear();
  bytes_ = 0;
  return out;
}

}  // namespace dm
