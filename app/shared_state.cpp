/*
 * Holds the state that commands share: the cancel-flag slot, the current Scan, the ticket of the
 * analysis that stored it and that analysis's origin, and the lists of written places, copies and
 * chosen folders. Each group has its own mutex, held only to copy, swap or search. Shared pointers
 * and flags that are being replaced are dropped after the lock is released. An analysis calls
 * begin_analysis for a ticket, then set_analysis_origin and store_analysis with that ticket. Once
 * a newer analysis has begun, both calls do nothing for the older ticket.
 */
#include "shared_state.hpp"

#include <algorithm>
#include <utility>

namespace dm {

CancelFlag Shared::new_cancel_flag() {
  CancelFlag flag;
  // The replaced flag moves into `old`, which is destroyed at return, after the lock's scope has
  // ended.
  std::optional<CancelFlag> old;  // released outside the lock
  {
    std::lock_guard lock(cancel_lock_);
    old = std::exchange(cancel_, flag);
  }
  return flag;
}

void Shared::stop() {
  std::optional<CancelFlag> flag;
  {
    std::lock_guard lock(cancel_lock_);
    // The flag is copied under the lock and cancelled outside it, so cancel never runs while
    // cancel_lock_ is held.
    flag = cancel_;
  }
  if (flag) flag->cancel();
}

std::expected<std::shared_ptr<Scan>, CommandError> Shared::current_scan() const {
  std::shared_ptr<Scan> scan;
  {
    std::lock_guard lock(scan_lock_);
    scan = scan_;
  }
  if (!scan) return std::unexpected(CommandError{codes::no_scan, ""});
  return scan;
}

void Shared::set_scan(std::shared_ptr<Scan> scan) {
  std::lock_guard lock(scan_lock_);
  scan_.swap(scan);
  // Ticket 0 marks a Scan that no analysis stored, so current_scan_with_origin reports no origin
  // for it.
  scan_ticket_ = 0;
  // the old Scan (now in `scan`) is released after the lock, when this function returns
}

void Shared::clear_scan() { set_scan(nullptr); }

uint64_t Shared::begin_analysis(std::shared_ptr<Scan>* previous) {
  // `old` is declared before the lock_guard, so it is destroyed after the guard unlocks, and the
  // Scan is freed outside the lock.
  std::shared_ptr<Scan> old;  // released after the lock, unless the caller takes it
  std::lock_guard lock(scan_lock_);
  old.swap(scan_);
  if (previous != nullptr) previous->swap(old);
  scan_ticket_ = 0;
  // The first analysis gets ticket 1, so ticket 0 never names an analysis.
  return ++analyses_;
}

bool Shared::store_analysis(uint64_t ticket, std::shared_ptr<Scan> scan) {
  std::lock_guard lock(scan_lock_);
  // If analysis A got ticket 1 and B then got ticket 2, A's late store with ticket 1 is refused
  // because analyses_ is 2.
  if (ticket != analyses_) return false;
  scan_.swap(scan);
  scan_ticket_ = ticket;
  return true;
}

void Shared::set_analysis_origin(uint64_t ticket, ScanOrigin origin) {
  std::lock_guard lock(scan_lock_);
  // An origin sent with a stale ticket is dropped.
  if (ticket != analyses_) return;
  origin_ = std::move(origin);
  origin_ticket_ = ticket;
}

std::expected<Shared::CurrentScan, CommandError> Shared::current_scan_with_origin() const {
  std::lock_guard lock(scan_lock_);
  if (!scan_) return std::unexpected(CommandError{codes::no_scan, ""});
  CurrentScan current{scan_, {}};
  // The origin is reported only when it was set by the analysis whose Scan is in the slot.
  // Otherwise the default, empty ScanOrigin is returned.
  if (scan_ticket_ != 0 && origin_ticket_ == scan_ticket_) current.origin = origin_;
  return current;
}

void Shared::note_written(WrittenPlace place) {
  std::lock_guard lock(written_lock_);
  // An entry with the same text, key and kind is not added twice. The same text with another key
  // is kept as a separate entry.
  for (const WrittenPlace& w : written_)
    if (w.text == place.text && w.key == place.key && w.what == place.what) return;
  written_.push_back(std::move(place));
}

std::vector<WrittenPlace> Shared::written_at(const std::string& text) const {
  std::vector<WrittenPlace> out;
  std::lock_guard lock(written_lock_);
  for (const WrittenPlace& w : written_)
    if (w.text == text) out.push_back(w);
  return out;
}

void Shared::note_copy(os::FileKey image, std::string source) {
  std::lock_guard lock(written_lock_);
  // Each image key has at most one entry, and noting a copy again replaces its source.
  for (auto& [key, disk] : copies_) {
    if (key == image) {
      disk = std::move(source);
      return;
    }
  }
  copies_.emplace_back(image, std::move(source));
}

std::optional<std::string> Shared::copy_source(os::FileKey image) const {
  std::lock_guard lock(written_lock_);
  for (const auto& [key, disk] : copies_)
    if (key == image) return disk;
  return std::nullopt;
}

void Shared::bind_writes_to_choices() {
  std::lock_guard lock(written_lock_);
  bound_ = true;
}

bool Shared::writes_bound() const {
  std::lock_guard lock(written_lock_);
  return bound_;
}

void Shared::note_chosen(os::FileKey folder) {
  std::lock_guard lock(written_lock_);
  if (std::find(chosen_.begin(), chosen_.end(), folder) == chosen_.end()) chosen_.push_back(folder);
}

bool Shared::was_chosen(const os::FileKey& folder) const {
  std::lock_guard lock(written_lock_);
  return std::find(chosen_.begin(), chosen_.end(), folder) != chosen_.end();
}

}  // namespace dm
