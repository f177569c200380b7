/*
 * Finds who sits at the desktop when the program runs as root, vets their account, builds their
 * programs' environment and turns a child process into them. `find_desktop_user` reads PKEXEC_UID,
 * then SUDO_UID, parses the value with `parse_uid` and checks the uid through an `AccountLookup`,
 * by default `desktop_account`, which adds checks on the home folder to `system_account`.
 * `desktop_user_environment` assembles an allow-list from the caller's environment and the user's
 * runtime folder. `become_desktop_user` then drops groups, group and user, in that order.
 */
#include "desktop_user.hpp"

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace dm::os {
namespace {

// Only a whole string of decimal digits passes: "", " 5", "+5", "-5" and "5x" are all refused by
// from_chars or the end check. The top value of uid_t, (uid_t)-1, is refused as well, so with a
// 32-bit uid_t 4294967294 passes and 4294967295 fails.
std::optional<uid_t> parse_uid(const std::string& text) {
  unsigned long value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end || value > static_cast<unsigned long>(static_cast<uid_t>(-1) - 1))
    return std::nullopt;
  return static_cast<uid_t>(value);
}

}  // namespace

std::optional<DesktopUser> system_account(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // Any error from getpwuid_r, or no entry for the uid, gives nothing.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
  DesktopUser user;
  user.uid = entry.pw_uid;
  user.gid = entry.pw_gid;
  user.name = entry.pw_name;
  user.home = entry.pw_dir;
  // A null or empty shell becomes /bin/sh.
  user.shell = entry.pw_shell != nullptr && *entry.pw_shell != '\0' ? entry.pw_shell : "/bin/sh";
  int count = 64;
  user.groups.resize(static_cast<std::size_t>(count));
  // getgrouplist returns -1 when 64 slots are too few and stores the count it needs; the second
  // call gets exactly that room (a user in 70 groups: first -1 with count 70, then success). A
  // second failure leaves no groups, and the primary gid alone is then used.
  if (getgrouplist(entry.pw_name, entry.pw_gid, user.groups.data(), &count) < 0) {
    user.groups.resize(static_cast<std::size_t>(count));
    if (getgrouplist(entry.pw_name, entry.pw_gid, user.groups.data(), &count) < 0) count = 0;
  }
  user.groups.resize(static_cast<std::size_t>(count));
  if (user.groups.empty()) user.groups.push_back(user.gid);
  return user;
}

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::expected<DesktopUser, std::string> desktop_account(uid_t uid) {
  auto user = system_account(uid);
  if (!user) return std::unexpected("no account has the uid " + std::to_string(uid));
  struct stat st {};
  // The home must be absolute, exist as a directory once links are followed, and belong to the uid
  // itself: nobody's /nonexistent fails the stat, and a daemon's / fails as root owns it.
  if (!user->home.starts_with("/") || ::stat(user->home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != uid)
    return std::unexpected("the account " + user->name + " (uid " + std::to_string(uid) +
                           ") has no home folder of its own (" + user->home + ")");
  return *user;
}

EnvLookup process_env() {
  // Each lookup calls getenv at that moment; no snapshot of the environment is taken.
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

DesktopUserLookup find_desktop_user(uid_t euid, const EnvLookup& env, const AccountLookup& accounts) {
  DesktopUserLookup lookup;
  // Not root: an empty lookup with `running_as_root` false, so no variable is looked at.
  if (euid != 0) return lookup;
  lookup.running_as_root = true;
  for (const char* variable : {"PKEXEC_UID", "SUDO_UID"}) {
    const auto text = env(variable);
    // The first variable that is set decides: when PKEXEC_UID is set, SUDO_UID is never read, even
    // if PKEXEC_UID turns out to be unusable.
    if (!text) continue;
    const auto uid = parse_uid(*text);
    if (!uid) {
      lookup.problem = std::string(variable) + " is not the uid of a user: \"" + *text + "\"";
      return lookup;
    }
    // Root itself went through sudo or pkexec: nobody else is at the desktop.
    if (*uid == 0) return lookup;
    auto account = accounts(*uid);
    if (account)
      lookup.user = std::move(*account);
    else
      lookup.problem = std::string(variable) + " names no user the program can run as: " + account.error();
    return lookup;
  }
  return lookup;
}

std::vector<std::string> desktop_user_environment(const DesktopUser& user, const EnvLookup& env,
                                                  const std::string& runtime_root) {
  std::vector<std::string> out = {
      "HOME=" + user.home, "USER=" + user.name, "LOGNAME=" + user.name, "SHELL=" + user.shell,
      "PATH=/usr/local/bin:/usr/bin:/bin",
  };
  for (const char* name :
       {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "LANG", "LANGUAGE", "LC_ALL", "LC_ADDRESS", "LC_COLLATE",
        "LC_CTYPE", "LC_IDENTIFICATION", "LC_MEASUREMENT", "LC_MESSAGES", "LC_MONETARY", "LC_NAME", "LC_NUMERIC",
        "LC_PAPER", "LC_TELEPHONE", "LC_TIME", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "DESKTOP_SESSION"}) {
    if (const auto value = env(name)) out.push_back(std::string(name) + "=" + *value);
  }
  // Under pkexec the runtime folder and the session bus are root's or gone; the user's own are
  // where the desktop's file manager listens.
  const std::string runtime = runtime_root + "/" + std::to_string(user.uid);
  const bool own_runtime = exists(runtime);
  if (own_runtime) out.push_back("XDG_RUNTIME_DIR=" + runtime);
  const auto bus = env("DBUS_SESSION_BUS_ADDRESS");
  // The bus counts as the user's only when its address contains "/run/user/<uid>/", e.g.
  // "unix:path=/run/user/1000/bus" for uid 1000; otherwise the socket "bus" in the user's own
  // runtime folder is used when it exists, and else no bus address is set.
  const bool bus_is_users = bus && bus->find("/run/user/" + std::to_string(user.uid) + "/") != std::string::npos;
  if (bus_is_users)
    out.push_back("DBUS_SESSION_BUS_ADDRESS=" + *bus);
  else if (own_runtime && exists(runtime + "/bus"))
    out.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus");
  return out;
}

int become_desktop_user(const DesktopUser& user) noexcept {
  // Groups and gid go first, while the process is still root; after setuid both calls would be
  // refused.
  if (setgroups(user.groups.size(), user.groups.data()) != 0) return errno;
  if (setgid(user.gid) != 0) return errno;
  if (setuid(user.uid) != 0) return errno;
  // A process that could set its uid back to 0 is still root in all but name.
  if (user.uid != 0 && setuid(0) == 0) return EPERM;
  // The change of user set the process dumpable again as fs.suid_dumpable says (1 on some
  // machines): other programs of the user could then attach to it and take the helper's socket.
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return errno;
  return 0;
}

}  // namespace dm::os
