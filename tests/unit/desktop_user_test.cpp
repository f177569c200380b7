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

EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

bool has(const std::vector<std::string>& env, const std::string& entry) {
  return std::find(env.begin(), env.end(), entry) != env.end();
}

TEST(DesktopUser, WhoStartedTheProgram) {
  // uid 65534 is "nobody" on Debian; any account would do.
  struct Case {
    const char* name;
    uid_t euid;
    std::map<std::string, std::string> env;
    bool root;
    std::optional<uid_t> user;
  };
  const Case cases[] = {
      {"an ordinary run is already the user", 1000, {{"PKEXEC_UID", "65534"}}, false, std::nullopt},
      {"root started directly", 0, {}, true, std::nullopt},
      {"pkexec", 0, {{"PKEXEC_UID", "65534"}}, true, 65534},
      {"sudo", 0, {{"SUDO_UID", "65534"}}, true, 65534},
      {"pkexec wins over sudo", 0, {{"PKEXEC_UID", "65534"}, {"SUDO_UID", "1"}}, true, 65534},
      {"a uid of 0 is refused", 0, {{"PKEXEC_UID", "0"}}, true, std::nullopt},
      {"a uid with a sign is refused", 0, {{"PKEXEC_UID", "-1"}}, true, std::nullopt},
      {"a uid with trailing text is refused", 0, {{"SUDO_UID", "65534 "}}, true, std::nullopt},
      {"an empty uid is refused", 0, {{"SUDO_UID", ""}}, true, std::nullopt},
      {"a uid of no account", 0, {{"SUDO_UID", "4000000000"}}, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lookup = find_desktop_user(c.euid, env_of(c.env));
    EXPECT_EQ(lookup.running_as_root, c.root);
    ASSERT_EQ(lookup.user.has_value(), c.user.has_value());
    if (c.user) {
      EXPECT_EQ(lookup.user->uid, *c.user);
      EXPECT_FALSE(lookup.user->name.empty());
      EXPECT_FALSE(lookup.user->groups.empty());
    } else if (c.root && !c.env.empty()) {
      EXPECT_FALSE(lookup.problem.empty());
    }
  }
}

TEST(DesktopUser, EnvironmentIsTheUsersNotRoots) {
  test::TempDir runtime;
  DesktopUser user{1000, 1000, "ana", "/home/ana", "/bin/bash", {1000}};
  const std::string own = runtime / "1000";
  std::filesystem::create_directories(own);
  { std::ofstream(own + "/bus") << ""; }
  const auto env = desktop_user_environment(
      user, env_of({{"HOME", "/root"}, {"DISPLAY", ":0"}, {"XAUTHORITY", "/run/user/1000/gdm/Xauthority"},
                    {"LANG", "pt_BR.UTF-8"}, {"LD_PRELOAD", "/tmp/x.so"}, {"PATH", "/root/bin"}}),
      runtime.path());
  EXPECT_TRUE(has(env, "HOME=/home/ana"));
  EXPECT_TRUE(has(env, "USER=ana"));
  EXPECT_TRUE(has(env, "DISPLAY=:0"));
  EXPECT_TRUE(has(env, "XAUTHORITY=/run/user/1000/gdm/Xauthority"));
  EXPECT_TRUE(has(env, "LANG=pt_BR.UTF-8"));
  EXPECT_TRUE(has(env, "PATH=/usr/local/bin:/usr/bin:/bin"));
  EXPECT_TRUE(has(env, "XDG_RUNTIME_DIR=" + own));
  EXPECT_TRUE(has(env, "DBUS_SESSION_BUS_ADDRESS=unix:path=" + own + "/bus"));
  for (const auto& e : env) {
    EXPECT_FALSE(e.starts_with("LD_PRELOAD=")) << e;
    EXPECT_FALSE(e.starts_with("HOME=/root")) << e;
  }
}

TEST(DesktopUser, ChildBecomesTheUserForGood) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const auto lookup = find_desktop_user(0, env_of({{"PKEXEC_UID", "65534"}}));
  ASSERT_TRUE(lookup.user);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (become_desktop_user(*lookup.user) != 0) _exit(1);
    _exit(getuid() == 65534 && geteuid() == 65534 && getegid() == lookup.user->gid ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace dm::os
