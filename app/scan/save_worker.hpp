// The save: the selected files of the current Scan copied out of the image into a folder on
// another disk, per partition, each under its own name only once it is whole and durable. A
// save that is stopped, killed or runs out of space loses nothing and can simply be run again:
// a file its record says this source's same file was saved as is skipped. No file it did not
// write is ever replaced or counted: the save takes a free name beside it.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis_run.hpp"
#include "engine/cancel_flag.hpp"
#include "engine/command_error.hpp"
#include "engine/os/disk_host.hpp"
#include "save_writer.hpp"
#include "scan.hpp"

namespace dm {

inline constexpr size_t kMaxFailedNames = 200;
// The report lists the files saved with faults one by one; past this many it gives the count.
inline constexpr size_t kMaxFaultyNames = 1000;

struct SaveProgress {
  uint64_t files_done = 0;
  uint64_t files_total = 0;
  uint64_t bytes_done = 0;
  uint64_t bytes_total = 0;
  std::string current;
};

// A file saved whole as far as the image holds it, but known to be damaged or partial.
struct FaultyFile {
  std::string name;  // relative name, as in failed
  FileState state = FileState::Damaged;
};

struct SaveResult {
  uint64_t copied = 0;
  uint64_t copied_bytes = 0;
  uint64_t skipped = 0;
  // The files found saved already, by a save of this source stopped before or run before.
  uint64_t skipped_bytes = 0;
  uint64_t errors = 0;
  std::vector<std::string> failed;  // relative names, at most kMaxFailedNames
  bool disk_full = false;
  bool cancelled = false;
  std::string dest;  // as the page sent it
  uint64_t elapsed_secs = 0;
  // Files copied, or found already saved, whose state is damaged or partial: they are in the
  // destination under their own names, so the report must say which they are.
  uint64_t faulty = 0;
  std::vector<FaultyFile> faulty_files;  // at most kMaxFaultyNames
  // Why files failed, each reason once: a folder name the destination refuses, a destination
  // that stopped accepting writes. At most 20.
  std::vector<std::string> reasons;
};

nlohmann::ordered_json save_progress_value(const SaveProgress& p);
nlohmann::ordered_json save_result_value(const SaveResult& r);

// Sends the "save" event; a listener's failure stays inside the outlet.
void emit_save_progress(const EventFn& emit, const SaveProgress& progress);

struct SaveOptions {
  using Clock = std::chrono::steady_clock;
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  SaveBatchLimits batch;
  // Called after each folder below the destination is entered (its path relative to the
  // destination): tests swap folders for links here.
  std::function<void(const std::string&)> after_folder;
};

// What the worker tells its tracker.
struct SaveTracker {
  std::string current;
  std::vector<std::string>* failed = nullptr;
  SaveOptions::Clock::time_point last;
  uint64_t files_offset = 0, bytes_offset = 0;
  uint64_t files_total = 0, bytes_total = 0;
  const EventFn* emit = nullptr;
  const SaveOptions* options = nullptr;

  void copied(const ListingEntry& e);
  void skipped(const ListingEntry& e);
  void failed_entry(const ListingEntry& e);
  // n files and b bytes of the current group handled; sent at most every 250 ms.
  void progress(uint64_t n, uint64_t b);
};

// The selection saved below dest; the destination is not checked here.
std::expected<SaveResult, CommandError> save_selection(const Scan& scan, const std::string& dest,
                                                       const std::string& partition_dir, const CancelFlag& cancel,
                                                       const EventFn& emit, const SaveOptions& options = {});

// The whole `save` job: the destination refused ("destination-on-source") when it lies on the
// disk avoid_disk names, then save_selection.
std::expected<SaveResult, CommandError> run_save(const Scan& scan, const std::string& dest,
                                                 const std::optional<std::string>& avoid_disk,
                                                 const std::string& partition_dir, const CancelFlag& cancel,
                                                 const EventFn& emit, const os::DiskHost& host = os::DiskHost{},
                                                 const SaveOptions& options = {});

}  // namespace dm
