// Who sits at the desktop when the program runs as root through pkexec or sudo, and how to
// start a program as that person: the file manager must never run as root (it would browse,
// open and write as root, and root has no session on the user's desktop).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dm::os {

struct DesktopUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;
  std::string shell;
  std::vector<gid_t> groups;  // supplementary groups, the primary one included
};

// One variable of an environment, or nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;
EnvLookup process_env();

// The user to run desktop programs as: nothing when the program does not run as root (it
// already is that user) or when root started it directly; otherwise the user named by
// PKEXEC_UID (pkexec) or else SUDO_UID (sudo). A uid that is not a plain decimal number, is 0
// or names no account gives nothing, and the caller then runs nothing as root in its place.
struct DesktopUserLookup {
  bool running_as_root = false;
  std::optional<DesktopUser> user;
  std::string problem;  // why no user was found although the program runs as root
};
DesktopUserLookup find_desktop_user(uid_t euid, const EnvLookup& env);

// The environment of a desktop program started as `user`: the user's own HOME, USER, LOGNAME,
// SHELL and a plain PATH; the display (DISPLAY, XAUTHORITY, WAYLAND_DISPLAY), language and
// session bus taken from `env`, or, for the session bus and runtime folder, from the user's
// own /run/user/<uid> when the program's environment (pkexec's is wiped) has none.
std::vector<std::string> desktop_user_environment(const DesktopUser& user, const EnvLookup& env,
                                                  const std::string& runtime_root = "/run/user");

// In a child process between fork and exec: takes on the user's groups, group and user, in
// that order, and checks that root cannot be taken back. Only system calls, so it is safe
// after fork in a program with threads. Returns 0 or the errno of the failing step.
int become_desktop_user(const DesktopUser& user) noexcept;

}  // namespace dm::os
