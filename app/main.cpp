#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/window/shell.hpp"
#include "engine/helper/helper_client.hpp"
#include "engine/os/session_user.hpp"

namespace {

// Started as root through sudo or pkexec by someone at the desktop: the disk helper is started
// first, while we are root, and the window then runs as that person, so that the web view, the
// pictures it decodes and every file the program writes are theirs. Started as root with no
// such person (a root login, CI), the program stays root. Started as a user, it asks for the
// helper through pkexec; the window opens meanwhile and the password prompt comes over it.
bool start_disk_helper_and_window_user() {
  const auto env = dm::os::process_env();
  const auto lookup = dm::os::find_desktop_user(::geteuid(), env);
  auto& helper = dm::helper::process_disk_helper();
  if (!lookup.running_as_root || !lookup.user) {
    helper.start();
    return true;
  }
  // The helper must be running before root is given up: started later it would be started as
  // the user.
  if (!helper.ready()) std::fprintf(stderr, "dunmarrow: disks cannot be read: %s\n", helper.problem().c_str());
  if (auto s = dm::os::become_session_user(*lookup.user, env); !s) {
    std::fprintf(stderr, "dunmarrow: could not run the window as %s: %s\n", lookup.user->name.c_str(),
                 s.error().text().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main() {
  if (!start_disk_helper_and_window_user()) {
    std::fflush(nullptr);
    std::_Exit(101);
  }
  const int code = dm::window::run_window();
  // A copy, a save or another job may still be running on its own thread when the window
  // closes. Running static destructors and freeing the dispatcher under it would pull its
  // state away mid-write; ending the process at once leaves files as the job last wrote them
  // (a copy's mapfile as last saved, a save's ".partial" name).
  std::fflush(nullptr);
  std::_Exit(code);
}
