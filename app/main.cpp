#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/window/config.hpp"
#include "app/window/shell.hpp"
#include "engine/helper/helper_client.hpp"
#include "engine/os/session_user.hpp"

namespace {

constexpr const char* kStartAsYourself =
    "Start Dunmarrow as your own user, not as root: it asks for the administrator password itself, "
    "only to read disks.";

int refuse_unknown_user(const std::string& problem) {
  return dm::window::refuse_window(
      "it was started as root for someone it cannot run as: " + problem + ". " + kStartAsYourself,
      "Dunmarrow cannot tell who started it",
      "It was started as root on behalf of a user, but " + problem +
          ".\n\nIt runs its window only as the person who started it, never as root in their place. " +
          kStartAsYourself);
}

int refuse_root_window() {
  const std::string flag(dm::window::kAllowRootWindowSwitch);
  return dm::window::refuse_window(
      "it does not run its window as root: the web view that shows the files read from a damaged disk must not "
      "have administrator rights. " + std::string(kStartAsYourself) + " To open the window as root all the same, "
      "start it with " + flag + ".",
      "Dunmarrow does not open as root",
      // The switch stands on a line of its own: inside a sentence the dialog would wrap it at one
      // of its hyphens, and a switch copied in two pieces does nothing.
      "The window shows pictures and files read from a damaged disk, and it must not do that with administrator "
      "rights.\n\n" + std::string(kStartAsYourself) + "\n\nTo open the window as root all the same, start it with this "
      "switch:\n\n" + flag);
}

// Started as root through sudo or pkexec by someone at the desktop: the disk helper is started
// first, while we are root, and the window then runs as that person, so that the web view, the
// pictures it decodes and every file the program writes are theirs. Started as root with nobody
// else named (a root login) the window opens only when asked for with the switch; started for
// someone who is no usable account it never opens. Started as a user, it asks for the helper
// through pkexec; the window opens meanwhile and the password prompt comes over it.
// Returns the exit code when the window must not open.
std::optional<int> start_disk_helper_and_window_user(bool allow_root_window) {
  const auto env = dm::os::process_env();
  const auto lookup = dm::os::find_desktop_user(::geteuid(), env);
  auto& helper = dm::helper::process_disk_helper();
  if (!lookup.running_as_root) {
    helper.start();
    return std::nullopt;
  }
  if (!lookup.problem.empty()) return refuse_unknown_user(lookup.problem);
  if (!lookup.user) {
    if (!allow_root_window) return refuse_root_window();
    std::fprintf(stderr, "warning: %s: the window and its web process run as root\n",
                 std::string(dm::window::kAllowRootWindowSwitch).c_str());
    helper.start();
    return std::nullopt;
  }
  // The helper must be running before root is given up: started later it would be started as
  // the user.
  if (!helper.ready()) std::fprintf(stderr, "dunmarrow: disks cannot be read: %s\n", helper.problem().c_str());
  if (auto s = dm::os::become_session_user(*lookup.user, env); !s) {
    std::fprintf(stderr, "dunmarrow: could not run the window as %s: %s\n", lookup.user->name.c_str(),
                 s.error().text().c_str());
    return 101;
  }
  return std::nullopt;
}

bool has_switch(int argc, char** argv, std::string_view name) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == name) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The window's process holds the helper's socket, through which disks are opened without a
  // prompt: no other program of the user may attach to it, read its memory or take its
  // descriptors (ptrace, pidfd_getfd), however it was started. Set before the helper starts.
  // Giving up root below would clear it anyway; a start by the user keeps it only this way.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  const auto refused = start_disk_helper_and_window_user(has_switch(argc, argv, dm::window::kAllowRootWindowSwitch));
  if (refused) {
    std::fflush(nullptr);
    std::_Exit(*refused);
  }
  const int code = dm::window::run_window();
  // A copy, a save or another job may still be running on its own thread when the window
  // closes. Running static destructors and freeing the dispatcher under it would pull its
  // state away mid-write; ending the process at once leaves files as the job last wrote them
  // (a copy's mapfile as last saved, a save's ".partial" name).
  std::fflush(nullptr);
  std::_Exit(code);
}
