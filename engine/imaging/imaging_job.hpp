// The two jobs of a safe copy: run_imaging makes or resumes the image of a source disk, phase
// by phase, and existing_copy judges an image already there so that the page can offer to
// resume it. A copy lives in two files, the image and its mapfile; whatever stops the run, both
// stay valid and a later run with the same image goes on from where this one stopped.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../cancel_flag.hpp"
#include "../command_error.hpp"
#include "../os/disk_host.hpp"
#include "../source.hpp"
#include "clock.hpp"
#include "passes.hpp"
#include "snapshot.hpp"
#include "source_identity.hpp"

namespace dm::imaging {

enum class CopyOutcome : uint8_t { Completed = 0, Cancelled = 1, DeviceLost = 2, DestinationFull = 3 };

// "completed", "cancelled", "device-lost", "destination-full".
std::string_view outcome_word(CopyOutcome outcome);

// The outcome of a run that ended this way (completed when nothing stopped it), or none for an
// input/output error, which ends a copy as an error rather than with an outcome.
std::optional<CopyOutcome> copy_outcome(const RunOutcome& r);

struct CopyResult {
  CopyOutcome outcome = CopyOutcome::Completed;
  std::string image;  // the image path as it was asked for
  CopySnapshot last;  // from the mapfile as saved at the end
};

struct ExistingCopy {
  uint64_t finished = 0;
  uint64_t size = 0;  // the image's length; 0 when it is missing
  bool complete = false;
};

// What the job takes from the machine: the disk host (for the destination checks), where the
// "copy" snapshots go, the clock, the sleep, and how the priority areas are planned.
struct ImagingEnv {
  const os::DiskHost* host = nullptr;
  SnapshotSink emit;
  Clock clock = system_now;
  SleepFn sleep = real_sleep;
  std::function<std::vector<Extent>(const Source&)> plan_areas;
  // Which disk the source is; unset, its model and serial from the disk host and its medium
  // from its first sectors.
  std::function<SourceIdentity(const std::string& path, const Source&)> identify;
  // How the source is opened (unbuffered for a disk): a disk through the disk helper in the
  // program; open_source where nothing else is given.
  std::function<IoResult<DeviceSource>(const std::string& path)> open_source;
};

// The environment of a real run: the machine's disk host, the system clock, a real sleep and
// the metadata areas of the source's file systems.
ImagingEnv system_imaging_env(const os::DiskHost& host, SnapshotSink emit);

// Refused: a device path ("\\.\" and more) or a path under "/dev". No image may be a device.
bool is_device_image_path(std::string_view path);

std::expected<CopyResult, CommandError> run_imaging(const std::string& source, const std::string& image, bool fragile,
                                                    const CancelFlag& cancel, const ImagingEnv& env);

// How existing_copy reads the source's identity: a disk through the disk helper in the
// program, since a desktop user cannot open it; open_source where nothing else is given.
using OpenSourceFn = std::function<IoResult<DeviceSource>(const std::string& path)>;

// Never fails: whatever cannot be read or parsed gives none. With a source, a copy whose
// mapfile names another disk is none as well, and so is one whose disk cannot be opened to
// tell.
std::optional<ExistingCopy> existing_copy(const std::string& image,
                                          const std::optional<std::string>& source = std::nullopt,
                                          const os::DiskHost& host = os::DiskHost{},
                                          const OpenSourceFn& open = {});

}  // namespace dm::imaging
