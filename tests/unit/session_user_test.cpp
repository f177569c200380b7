// Giving the rest of a root-started program to the desktop user, in a child process: the test
// itself must stay root.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "engine/os/session_user.hpp"

namespace dm::os {
namespace {

TEST(SessionUser, TheUserAndTheirEnvironmentForGood) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  DesktopUser user{65534, 65534, "someone", "/home/someone", "/bin/sh", {65534}};
  std::map<std::string, std::string> env = {{"HOME", "/root"}, {"DISPLAY", ":7"}, {"XDG_CONFIG_HOME", "/root/.config"}};
  const EnvLookup lookup = [&](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    return it == env.end() ? std::nullopt : std::optional(it->second);
  };
  ::setenv("XDG_CONFIG_HOME", "/root/.config", 1);
  ::setenv("XDG_CACHE_HOME", "/root/.cache", 1);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Each failed expectation is one bit of the exit code.
    int code = become_session_user(user, lookup) ? 0 : 1;
    auto is = [](const char* name, const char* want) {
      const char* v = std::getenv(name);
      return want == nullptr ? v == nullptr : v != nullptr && std::string(v) == want;
    };
    if (::getuid() != 65534 || ::geteuid() != 65534 || ::getgid() != 65534) code |= 2;
    if (::setuid(0) == 0) code |= 4;
    if (!is("HOME", "/home/someone") || !is("USER", "someone") || !is("LOGNAME", "someone")) code |= 8;
    if (!is("DISPLAY", ":7")) code |= 16;
    if (!is("XDG_CONFIG_HOME", nullptr) || !is("XDG_CACHE_HOME", nullptr)) code |= 32;
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_CACHE_HOME");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 failed, 2 ids, 4 root came back, 8 home and name, 16 display, 32 root's XDG";
}

}  // namespace
}  // namespace dm::os
