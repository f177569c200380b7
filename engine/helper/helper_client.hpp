// The program's side of the disk helper: started once per run, on first need or at start-up,
// and asked to open disks and read their health records. It ends with the program: when our
// end of the socket closes, the helper's next read finds the end and it exits.
//
// If the helper cannot be had (the password prompt dismissed, pkexec missing, the helper not
// installed), the program goes on without it: every request then fails as access-denied, with
// the reason in its text.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "../health/smart_report.hpp"
#include "../io_error.hpp"
#include "../os/file.hpp"

namespace dm::helper {

inline constexpr const char* kHelperProgramName = "dunmarrow-disk-helper";

struct HelperLaunch {
  std::string helper;    // the helper's absolute path
  std::string launcher;  // empty: start it directly (we are root); otherwise "pkexec"
};

// Where and how this process starts its helper: the one beside the program's own executable,
// directly when the process runs as root, through pkexec otherwise. Nothing when the
// program's folder is unknown.
std::optional<HelperLaunch> default_helper_launch();

class DiskHelperClient {
 public:
  using LaunchFn = std::function<std::optional<HelperLaunch>()>;
  explicit DiskHelperClient(LaunchFn launch = default_helper_launch);
  // Closes our end: the helper ends, every request still waiting fails.
  ~DiskHelperClient();
  DiskHelperClient(const DiskHelperClient&) = delete;
  DiskHelperClient& operator=(const DiskHelperClient&) = delete;

  // Starts the helper on a thread of its own unless it was started before; returns at once.
  void start();
  // Starts it if nobody has, and waits for the start to end (a password prompt may be open):
  // whether the helper runs and can open disks.
  bool ready();
  // Why disks cannot be read through the helper; empty while it is ready or not yet started.
  std::string problem() const;
  // The launcher that asks for the rights (pkexec) is not installed: no password prompt can
  // ever come, however often the program is opened again.
  bool launcher_missing() const;

  // The disk opened read-only by the helper (O_DIRECT when direct), its descriptor passed here.
  IoResult<os::File> open(const std::string& path, bool direct);
  // The disk's health records as the helper read them; an error when it could not be asked.
  std::expected<SmartResult, IoError> health(const std::string& path);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The one helper of this process, made on first use and never destroyed (jobs may still ask it
// while the process ends).
DiskHelperClient& process_disk_helper();

}  // namespace dm::helper
