// The imaging passes: copy a failing disk into its image pass by pass, keeping the map true
// after every read. The easy parts are read first in large chunks, jumping away from
// errors; then the passes close in on the damaged areas sector by sector, so that a dying
// disk gives as much as possible before it fails for good.
//
// The imaging job builds an ImagingRun (a source, the image, the map, a job made by
// build_job, a clock and a sleep) and a ProgressContext (a sink for "copy" snapshots), and
// hands both to run_phases.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../cancel_flag.hpp"
#include "../io_error.hpp"
#include "../source.hpp"
#include "clock.hpp"
#include "image_target.hpp"
#include "map.hpp"
#include "snapshot.hpp"

namespace dm::imaging {

struct ImagingOptions {
  std::vector<Extent> areas;  // copied first, without skipping
  std::chrono::nanoseconds retry_delay{0};
  std::chrono::nanoseconds save_interval{std::chrono::seconds(30)};
  uint64_t sector_size = 512;
  uint64_t copy_block = 64 << 10;
  uint64_t skip_initial = 64 << 10;
  uint64_t skip_max = 1ull << 30;
  CancelFlag cancel;
  uint32_t retry_passes = 0;
  bool trim = true;
  bool scrape = true;
};

// The normal set, or the fragile set (longer first jump, a pause after each failed read,
// more frequent saves, no scraping).
ImagingOptions imaging_options(bool fragile, uint64_t sector_size, std::vector<Extent> areas, CancelFlag cancel);

// The options after build_job has checked and rounded them.
struct ImagingJob {
  std::vector<Extent> areas;
  std::chrono::nanoseconds retry_delay{0};
  std::chrono::nanoseconds save_interval{0};
  uint64_t sector_size = 512;
  uint64_t copy_block = 0;
  uint64_t skip_initial = 0;
  uint64_t skip_max = 0;
  CancelFlag cancel;
  uint32_t retry_passes = 0;
  bool trim = true;
  bool scrape = true;
};

IoResult<ImagingJob> build_job(const ImagingOptions& options);

// Why a pass stopped. The first three end the run with an outcome word; an input/output
// error ends it with that error.
enum class StopKind : uint8_t { Cancelled = 0, DeviceLost = 1, DestinationFull = 2, IoError = 3 };

struct Stop {
  StopKind kind = StopKind::Cancelled;
  IoError error;  // only for StopKind::IoError
};

struct RunOutcome {
  std::optional<Stop> stop;  // none: continue
  bool ok = false;           // read_chunk: the chunk was read and written
  uint64_t pos = 0;          // copy_pass: where it stopped

  bool stopped() const { return stop.has_value(); }
  static RunOutcome go(bool ok = true, uint64_t pos = 0) { return RunOutcome{std::nullopt, ok, pos}; }
  static RunOutcome halt(StopKind kind, IoError error = {}) { return RunOutcome{Stop{kind, std::move(error)}, false, 0}; }
};

// Sends one "copy" snapshot to the page; a failure to send is the sender's own business.
using SnapshotSink = std::function<void(const CopySnapshot&)>;

struct ProgressContext {
  std::chrono::nanoseconds last_good{0};
  Instant started;
  std::optional<uint64_t> baseline;
  Instant last_emit;
  uint64_t size = 0;
  uint64_t errors = 0;
  SnapshotSink emit;
  std::optional<CopySnapshot> last_snapshot;
};

// started = now; the first tick sends a snapshot.
ProgressContext make_progress_context(Instant started, uint64_t size, SnapshotSink emit);

// After a failed or 0-byte read that is not plainly a loss: is the device gone?
using LivenessFn = std::function<bool()>;
// The liveness test of a disk opened by open_source; the source must outlive the run.
LivenessFn device_liveness(const DeviceSource& source);

class ImagingRun {
 public:
  ImagingRun(ImagingMap map, std::string mapfile, const Source& source, LivenessFn lost, ImagingJob job,
             ImageTarget& image, Clock clock, SleepFn sleep);

  ImagingMap map;
  std::string mapfile;
  Instant last_save;
  const Source& source;
  LivenessFn lost;
  ImagingJob job;
  ImageTarget& image;
  Clock clock;
  SleepFn sleep;
  // How the mapfile is stored; unset, store_mapfile at `mapfile`. The imaging job stores it in
  // the folder it checked, with the source's identity.
  std::function<IoStatus(const ImagingMap&)> store;
  // Makes sure that the next save of the map finds room on the destination, whatever the
  // image takes meanwhile. Asked before every read and every change of phase, so that a
  // destination that fills up stops the run while the map can still be saved; a failure
  // stops the run (destination-full when the room is not there). Unset: nothing to make.
  std::function<IoStatus(const ImagingMap&)> make_room;

  std::span<uint8_t> buffer() { return {buffer_.get(), buffer_len_}; }

 private:
  friend IoStatus save_mapfile(ImagingRun& run);
  // copy_block bytes, aligned for O_DIRECT so reads land in it without a bounce copy.
  std::unique_ptr<uint8_t, void (*)(void*)> buffer_{nullptr, nullptr};
  size_t buffer_len_ = 0;
  // The map as it stood at the last successful flush of the image: what is surely on disk.
  ImagingMap flushed_;
};

// The run's save: flush the image, then store the mapfile. When the flush fails, the areas
// finished since the last good flush may never reach the disk, and a later flush can no
// longer be trusted to say so; the map gives them back their earlier status, so that no
// later save of this run calls them finished. A resume reads them again.
IoStatus save_mapfile(ImagingRun& run);

// One guarded step: the cancel test, the read of [pos, pos+len) into the buffer, the write
// to the image at the same offset. A failed read is a bad chunk (continue, not ok).
RunOutcome read_chunk(ImagingRun& run, uint64_t pos, uint64_t len, uint64_t& errors);

RunOutcome copy_pass(ImagingRun& run, uint64_t from, uint64_t to, bool skip, ProgressContext& context);
RunOutcome trim_pass(ImagingRun& run, ProgressContext& context);
RunOutcome sector_pass(ImagingRun& run, BlockStatus status, ProgressContext& context);
RunOutcome progress_tick(ImagingRun& run, ProgressContext& context);

// The phases in their order, each setting the map's phase and saving the mapfile as it starts
// (a failed save stops the run as an input/output error). Priority areas are copied before the
// sweeps. Without a stop the map's phase ends as finished; the final save is the caller's.
RunOutcome run_phases(ImagingRun& run, ProgressContext& context);

}  // namespace dm::imaging
