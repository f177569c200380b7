/*
 * Checks how the program finds the desktop user behind a root run and prepares to act as that
 * user. find_desktop_user takes the effective uid, an environment lookup and an account lookup, so
 * each case here feeds fixed tables instead of the real process. desktop_account applies the
 * home-folder rule to real system accounts, and desktop_user_environment turns root's variables
 * into the user's. become_desktop_user is tried in a forked child, so the test process keeps its
 * own identity. Table-driven cases use SCOPED_TRACE so a failure names its case.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/os/desktop_user.hpp"
#include "test_support.hpp"

namespace dm::os {
namespace {

// The lambda captures the map by value, so the lookup stays valid after the caller's temporary map
// is gone. A name missing from the map gives nullopt rather than an empty string, which lets the
// cases tell an unset variable from an empty one.
EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// Matches a whole "NAME=value" entry, so "PATH=/usr/bin" would not match "PATH=/usr/bin:/bin". The
// order of the environment vector is never checked.
bool has(const std::vector<std::string>& env, const std::string& entry) {
  return std::find(env.begin(), env.end(), entry) != env.end();
}

// Accounts as a test sees them: uid 1000 is ana, with a home; every other uid is nobody's.
std::expected<DesktopUser, std::string> accounts(uid_t uid) {
  // Only uid 1000 resolves here. The table's uid 99999 therefore has to come back as a refusal
  // carrying this message, while uid 0 is expected never to reach an account at all (RootAlone
  // with no problem).
  if (uid == 1000) return DesktopUser{1000, 1000, "ana", "/home/ana", "/bin/bash", {1000}};
  return std::unexpected("no account has the uid " + std::to_string(uid));
}

TEST(DesktopUser, WhoStartedTheProgram) {
  // NotRoot means running_as_root is false. RootAlone is root with neither a user nor a problem.
  // Ana is root with the uid-1000 account. Refused is root with a non-empty problem and no user.
  enum class Outcome { NotRoot, RootAlone, Ana, Refused };
  struct Case {
    const char* name;
    uid_t euid;
    std::map<std::string, std::string> env;
    Outcome outcome;
  };
  // The pkexec-over-sudo case gives SUDO_UID=1, which this account table cannot resolve. Reading
  // SUDO_UID first would turn that case into Refused, so Ana proves PKEXEC_UID is read first. The
  // last case shows that a malformed PKEXEC_UID refuses outright instead of falling through to a
  // valid SUDO_UID.
  const Case cases[] = {
      {"an ordinary run is already the user", 1000, {{"PKEXEC_UID", "1000"}}, Outcome::NotRoot},
      {"a root login", 0, {}, Outcome::RootAlone},
      {"pkexec", 0, {{"PKEXEC_UID", "1000"}}, Outcome::Ana},
      {"sudo", 0, {{"SUDO_UID", "1000"}}, Outcome::Ana},
      {"pkexec wins over sudo", 0, {{"PKEXEC_UID", "1000"}, {"SUDO_UID", "1"}}, Outcome::Ana},
      {"root through sudo (a uid of 0)", 0, {{"SUDO_UID", "0"}}, Outcome::RootAlone},
      {"root through pkexec (a uid of 0)", 0, {{"PKEXEC_UID", "0"}}, Outcome::RootAlone},
      {"a uid with trailing letters", 0, {{"SUDO_UID", "1001x"}}, Outcome::Refused},
      {"a uid with a sign", 0, {{"PKEXEC_UID", "-1"}}, Outcome::Refused},
      {"a uid with trailing text", 0, {{"SUDO_UID", "1000 "}}, Outcome::Refused},
      {"an empty uid", 0, {{"SUDO_UID", ""}}, Outcome::Refused},
      {"a uid of no account", 0, {{"SUDO_UID", "99999"}}, Outcome::Refused},
      {"a uid past the largest", 0, {{"SUDO_UID", "4294967295"}}, Outcome::Refused},
      {"a bad PKEXEC_UID is not passed over for SUDO_UID", 0, {{"PKEXEC_UID", "x"}, {"SUDO_UID", "1000"}},
       Outcome::Refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lookup = find_desktop_user(c.euid, env_of(c.env), accounts);
    // Any euid other than 0 counts as not root. The first case carries a PKEXEC_UID to show the
    // variable is then ignored.
    EXPECT_EQ(lookup.running_as_root, c.outcome != Outcome::NotRoot);
    EXPECT_EQ(lookup.user.has_value(), c.outcome == Outcome::Ana);
    if (lookup.user) {
      EXPECT_EQ(lookup.user->name, "ana");
    }
    // The problem text is streamed into the failure, so a wrong case shows what find_desktop_user
    // said.
    EXPECT_EQ(!lookup.problem.empty(), c.outcome == Outcome::Refused) << lookup.problem;
  }
  // Beyond being non-empty, a refusal must name the variable it came from.
  EXPECT_NE(find_desktop_user(0, env_of({{"SUDO_UID", "1001x"}}), accounts).problem.find("SUDO_UID"), std::string::npos);
}

TEST(DesktopUser, AnAccountWithoutAHomeOfItsOwnIsNoDesktopUser) {
  // The system's own accounts, as Debian has them: root's home is its own; nobody's home
  // (/nonexistent) does not exist; daemon's (/usr/sbin) is root's.
  EXPECT_TRUE(desktop_account(0));
  // These uids are looked up in this machine's real account database; any uid the machine lacks is
  // skipped rather than failed.
  for (uid_t uid : {uid_t{65534}, uid_t{1}}) {
    if (!system_account(uid)) continue;
    SCOPED_TRACE(uid);
    const auto refused = desktop_account(uid);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("has no home folder of its own"), std::string::npos) << refused.error();
  }
  // The uid fits in 32 bits and must be quoted back in decimal in the error.
  const auto none = desktop_account(3999999999U);
  ASSERT_FALSE(none);
  EXPECT_NE(none.error().find("no account has the uid 3999999999"), std::string::npos);
  // Through the lookup: refused, with the reason.
  const auto lookup = find_desktop_user(0, env_of({{"SUDO_UID", "65534"}}));
  if (system_account(65534)) {
    EXPECT_FALSE(lookup.user);
    EXPECT_NE(lookup.problem.find("has no home folder of its own"), std::string::npos) << lookup.problem;
  }
}

TEST(DesktopUser, EnvironmentIsTheUsersNotRoots) {
  test::TempDir runtime;
  DesktopUser user{1000, 1000, "ana", "/home/ana", "/bin/bash", {1000}};
  // The runtime root holds a folder named by the user's uid with a "bus" file in it.
  // XDG_RUNTIME_DIR and the D-Bus address below are both expected to point there, not at root's
  // own runtime folder.
  const std::string own = runtime / "1000";
  std::filesystem::create_directories(own);
  { std::ofstream(own + "/bus") << ""; }
  // Root's environment is given as input: its HOME and PATH must be replaced, LD_PRELOAD dropped,
  // and DISPLAY, XAUTHORITY and LANG carried over unchanged.
  const auto env = desktop_user_environment(
      user, env_of({{"HOME", "/root"}, {"DISPLAY", ":0"}, {"XAUTHORITY", "/run/user/1000/gdm/Xauthority"},
                    {"LANG", "pt_BR.UTF-8"}, {"LD_PRELOAD", "/tmp/x.so"}, {"PATH", "/root/bin"}}),
      runtime.path());
  EXPECT_TRUE(has(env, "HOME=/home/ana"));
  EXPECT_TRUE(has(env, "USER=ana"));
  EXPECT_TRUE(has(env, "DISPLAY=:0"));
  EXPECT_TRUE(has(env, "XAUTHORITY=/run/user/1000/gdm/Xauthority"));
  EXPECT_TRUE(has(env, "LANG=pt_BR.UTF-8"));
  // PATH is a fixed list, not root's /root/bin.
  EXPECT_TRUE(has(env, "PATH=/usr/local/bin:/usr/bin:/bin"));
  EXPECT_TRUE(has(env, "XDG_RUNTIME_DIR=" + own));
  EXPECT_TRUE(has(env, "DBUS_SESSION_BUS_ADDRESS=unix:path=" + own + "/bus"));
  // Besides the positive checks, every entry is scanned, so a leftover root HOME or any LD_PRELOAD
  // fails even when the user's HOME is also present.
  for (const auto& e : env) {
    EXPECT_FALSE(e.starts_with("LD_PRELOAD=")) << e;
    EXPECT_FALSE(e.starts_with("HOME=/root")) << e;
  }
}

TEST(DesktopUser, ChildBecomesTheUserForGood) {
  // Changing to another uid needs root, so without it the test is skipped rather than failed.
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const auto nobody = system_account(65534);
  ASSERT_TRUE(nobody);
  // The identity change happens in a child, so the test process itself keeps root for the tests
  // that follow.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // _exit keeps the child from running gtest's remaining tests or flushing the parent's buffers.
    // Exit code 1 means the call failed and 2 means the ids are wrong.
    if (become_desktop_user(*nobody) != 0) _exit(1);
    // The real uid is checked as well as the effective one, together with the effective gid.
    _exit(getuid() == 65534 && geteuid() == 65534 && getegid() == nobody->gid ? 0 : 2);
  }
  int status = 0;
  // The parent requires a normal exit with status 0; a crash or a nonzero code fails here.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace dm::os
