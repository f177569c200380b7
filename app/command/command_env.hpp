// The machine the commands work on. A default-made one is this machine; tests replace members
// with fakes (a sysfs folder, recorded pass-through replies, a clock that never waits, a program
// starter that only notes what it was asked).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "blocking_pool.hpp"
#include "engine/health/read_probe.hpp"
#include "engine/imaging/clock.hpp"
#include "engine/io_error.hpp"
#include "engine/ntfs/priority_areas.hpp"
#include "engine/helper/disk_access.hpp"
#include "engine/os/desktop_programs.hpp"
#include "engine/os/disk_host.hpp"
#include "engine/os/pass_through.hpp"
#include "engine/os/process.hpp"
#include "engine/source.hpp"

namespace dm::command {

struct CommandEnv {
  // disks, targets, free_space, the copy's destination checks and the health check's bus lookup.
  std::shared_ptr<const os::DiskHost> host = std::make_shared<os::DiskHost>();
  os::PassThroughOpener open_pass_through = os::open_pass_through;
  MonotonicClock health_clock = steady_now;
  imaging::Clock copy_clock = imaging::system_now;
  imaging::SleepFn copy_sleep = imaging::real_sleep;
  // The areas a copy reads first: the metadata of the source's file systems.
  std::function<std::vector<Extent>(const Source&)> plan_areas = [](const Source& s) { return plan_metadata_areas(s); };

  // The source of a copy and of the health check's probe, and the health records of a disk:
  // a disk through the disk helper, an image file opened here.
  std::function<IoResult<DeviceSource>(const std::string& path, bool direct)> open_source =
      [](const std::string& path, bool direct) {
        return helper::open_disk_source(helper::process_disk_helper(), path, direct);
      };
  std::function<std::optional<SmartResult>(const std::string& path)> disk_smart = [](const std::string& path) {
    return helper::disk_smart(helper::process_disk_helper(), path);
  };
  // `about`: whether the disk helper runs and can open disks. It may wait for a password prompt,
  // so it runs on a job thread.
  std::function<bool()> disks_readable = [] { return helper::process_disk_helper().ready(); };
  // Asked once the helper is known not to run: whether the password tool itself is missing, so
  // that the page names the package to install rather than asking to open the program again.
  std::function<bool()> password_tool_missing = [] { return helper::process_disk_helper().launcher_missing(); };

  // open_path and show_path: a program started with its arguments, and the file manager asked
  // to show one item; as the desktop user, never as root (os::desktop_programs).
  std::function<IoStatus(const std::string& program, const std::vector<std::string>& args)> start_program =
      [](const std::string& program, const std::vector<std::string>& args) {
        return os::desktop_programs().start(program, args);
      };
  // Long enough for a file manager that the bus must start first; the window waits this long
  // at most.
  std::function<IoStatus(const std::string& path)> show_item = [](const std::string& path) {
    return os::desktop_programs().show_item(path, std::chrono::milliseconds(1500));
  };

  // How the job pool starts its threads; tests stand in one that fails.
  BlockingPool::ThreadStarter start_thread = BlockingPool::start_detached;
};

}  // namespace dm::command
