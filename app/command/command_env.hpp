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
#include "engine/os/device_open.hpp"
#include "engine/os/desktop_programs.hpp"
#include "engine/os/disk_host.hpp"
#include "engine/os/pass_through.hpp"
#include "engine/os/process.hpp"
#include "engine/source.hpp"

namespace dm::command {

// The disk `about` opens: the one that holds "/" (the system disk), else the first disk that
// `disks` would list.
std::optional<std::string> about_disk_path(const os::DiskHost& host);

struct CommandEnv {
  // disks, targets, free_space, the copy's destination checks, the health check's bus lookup
  // and the disk that `about` opens.
  std::shared_ptr<const os::DiskHost> host = std::make_shared<os::DiskHost>();
  os::PassThroughOpener open_pass_through = os::open_pass_through;
  MonotonicClock health_clock = steady_now;
  imaging::Clock copy_clock = imaging::system_now;
  imaging::SleepFn copy_sleep = imaging::real_sleep;
  // The areas a copy reads first: the metadata of the source's file systems.
  std::function<std::vector<Extent>(const Source&)> plan_areas = [](const Source& s) { return plan_metadata_areas(s); };

  // `about`: the disk whose opening tells whether raw disks can be read (none: no disk), and
  // the open itself. The open runs on a job thread and is waited for at most about_wait.
  std::function<std::optional<std::string>(const os::DiskHost&)> about_device = about_disk_path;
  std::function<IoStatus(const std::string&)> open_device = os::open_and_close;
  std::chrono::milliseconds about_wait{250};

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
