// The one application state that every command reaches: the stop flag of the most recently
// started cancellable job, and the result of the last analysis. Each slot has its own lock,
// held only to swap or copy a reference.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/cancel_flag.hpp"
#include "engine/command_error.hpp"

namespace dm {

struct Scan;  // the result of an analysis

class Shared {
 public:
  // A fresh flag for a job that is starting; `stop` reaches only the newest.
  CancelFlag new_cancel_flag();
  // Sets the flag in the slot, if any job ever put one there.
  void stop();
  std::expected<std::shared_ptr<Scan>, CommandError> current_scan() const;
  void set_scan(std::shared_ptr<Scan> scan);
  void clear_scan();
  // An analysis starts: the slot is emptied, and the returned ticket later lets it store its
  // result. Analyses may overlap; only the one started last may fill the slot, so an older
  // one that ends late never replaces the newer one's result (or its absence).
  // `previous`, when given, receives the Scan the slot held: a catalogue of millions of files
  // takes a while to free, and the caller (the window's thread) hands it to the job to free.
  uint64_t begin_analysis(std::shared_ptr<Scan>* previous = nullptr);
  // Stores scan when no analysis has started after the one holding ticket; false otherwise.
  bool store_analysis(uint64_t ticket, std::shared_ptr<Scan> scan);

 private:
  mutable std::mutex cancel_lock_;
  std::optional<CancelFlag> cancel_;
  mutable std::mutex scan_lock_;
  std::shared_ptr<Scan> scan_;
  uint64_t analyses_ = 0;  // analyses started; guarded by scan_lock_
};

}  // namespace dm
