// Who sits at the desktop when the program runs as root through pkexec or sudo, and how to
// start a program as that person: the file manager must never run as root (it would browse,
// open and write as root, and root has no session on the user's desktop).
#pragma once

#include <sys/types.h>

#include <expected>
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

// The account of a uid that a program may be handed to, or why it may not: none has the uid, or
// it is a system account with no home folder of its own (nobody's /nonexistent, a daemon's /)
// where the window's settings and files could go. The account's home must be an existing
// folder that the account owns.
using AccountLookup = std::function<std::expected<DesktopUser, std::string>(uid_t)>;
std::expected<DesktopUser, std::string> desktop_account(uid_t uid);
// The account as the system lists it, home or not.
std::optional<DesktopUser> system_account(uid_t uid);

// Who the program runs for when it runs as root, from PKEXEC_UID (pkexec) or else SUDO_UID
// (sudo). Three outcomes as root:
// - `user`: a usable account is named: the program runs as that person;
// - neither `user` nor `problem`: nobody but root is named (no variable, as after a root login,
//   or a uid of 0, root starting it through sudo or pkexec);
// - `problem`: a variable is there but names no usable account (not a plain decimal number, no
//   account, no home of its own). The program must not start: running as root in that
//   person's place would be exactly what they did not ask for.
struct DesktopUserLookup {
  bool running_as_root = false;
  std::optional<DesktopUser> user;
  std::string problem;
};
DesktopUserLookup find_desktop_user(uid_t euid, const EnvLookup& env, const AccountLookup& accounts = desktop_account);

// The environment of the user's programs, and of the window itself once root is given up: an
// allow-list, nothing else of root's. The user's own HOME, USER, LOGNAME, SHELL and a plain
// PATH; the display (DISPLAY, WAYLAND_DISPLAY, XAUTHORITY), the language (LANG, LANGUAGE,
// LC_*) and what the desktop is (XDG_CURRENT_DESKTOP, XDG_SESSION_TYPE, DESKTOP_SESSION) taken
// from `env`; the runtime folder and session bus when they are the user's own, or else from
// the user's /run/user/<uid> (pkexec's environment has neither).
std::vector<std::string> desktop_user_environment(const DesktopUser& user, const EnvLookup& env,
                                                  const std::string& runtime_root = "/run/user");

// In a child process between fork and exec: takes on the user's groups, group and user, in
// that order, and checks that root cannot be taken back; the process is left non-dumpable,
// whatever the change of user made it. Only system calls, so it is safe after fork in a
// program with threads. Returns 0 or the errno of the failing step.
int become_desktop_user(const DesktopUser& user) noexcept;

}  // namespace dm::os
