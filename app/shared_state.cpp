#include "shared_state.hpp"

#include <utility>

namespace dm {

CancelFlag Shared::new_cancel_flag() {
  CancelFlag flag;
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
  // the old Scan (now in `scan`) is released after the lock, when this function returns
}

void Shared::clear_scan() { set_scan(nullptr); }

uint64_t Shared::begin_analysis(std::shared_ptr<Scan>* previous) {
  std::shared_ptr<Scan> old;  // released after the lock, unless the caller takes it
  std::lock_guard lock(scan_lock_);
  old.swap(scan_);
  if (previous != nullptr) previous->swap(old);
  return ++analyses_;
}

bool Shared::store_analysis(uint64_t ticket, std::shared_ptr<Scan> scan) {
  std::lock_guard lock(scan_lock_);
  if (ticket != analyses_) return false;
  scan_.swap(scan);
  return true;
}

}  // namespace dm
