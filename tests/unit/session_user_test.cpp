// Giving the rest of a root-started program to the desktop user, in a child process: the test
// itself must stay root.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "engine/os/session_user.hpp"
#include "test_support.hpp"

extern char** environ;

namespace dm::os {
namespace {

TEST(SessionUser, TheUserAndTheirEnvironmentForGood) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  DesktopUser user{65534, 65534, "someone", "/home/someone", "/bin/sh", {65534}};
  // Root's environment, as sudo leaves it: what must reach the user's window, and what must not.
  const std::map<std::string, std::string> root_env = {
      {"HOME", "/root"}, {"DISPLAY", ":7"}, {"LANG", "pt_BR.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"},
      {"XDG_CONFIG_HOME", "/root/.config"}, {"XDG_CACHE_HOME", "/root/.cache"}, {"GNUPGHOME", "/root/.gnupg"},
      {"SSH_AUTH_SOCK", "/tmp/ssh-root/agent.1"}, {"SUDO_USER", "someone"}, {"SUDO_COMMAND", "/usr/bin/dunmarrow"},
      {"SUDO_UID", "65534"}, {"LD_LIBRARY_PATH", "/root/lib"}, {"XDG_DATA_DIRS", "/root/share:/usr/share"},
      {"MAIL", "/var/mail/root"}, {"PATH", "/root/bin:/usr/sbin:/usr/bin"}};
  // An XAUTHORITY the user may read is kept; root's own file is left out.
  test::TempDir dir;
  const std::string roots_cookie = dir / "Xauthority";
  { std::ofstream(roots_cookie) << "cookie"; }
  ::chmod(roots_cookie.c_str(), 0600);
  for (const std::string& xauthority : {std::string("/etc/hostname"), roots_cookie}) {
    SCOPED_TRACE(xauthority);
    auto env = root_env;
    env["XAUTHORITY"] = xauthority;
    const EnvLookup lookup = [&](const std::string& name) -> std::optional<std::string> {
      auto it = env.find(name);
      return it == env.end() ? std::nullopt : std::optional(it->second);
    };
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each failed expectation is one bit of the exit code.
      int code = become_session_user(user, lookup) ? 0 : 1;
      auto is = [](const char* name, const char* want) {
        const char* v = std::getenv(name);
        return want == nullptr ? v == nullptr : v != nullptr && std::string(v) == want;
      };
      if (::getuid() != 65534 || ::geteuid() != 65534 || ::getgid() != 65534 || ::setuid(0) == 0) code |= 2;
      if (!is("HOME", "/home/someone") || !is("USER", "someone") || !is("LOGNAME", "someone")) code |= 4;
      if (!is("DISPLAY", ":7") || !is("LANG", "pt_BR.UTF-8") || !is("LC_TIME", "de_DE.UTF-8")) code |= 8;
      if (!is("PATH", "/usr/local/bin:/usr/bin:/bin")) code |= 16;
      for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "GNUPGHOME", "SSH_AUTH_SOCK", "SUDO_USER",
                               "SUDO_COMMAND", "SUDO_UID", "LD_LIBRARY_PATH", "XDG_DATA_DIRS", "MAIL"})
        if (!is(name, nullptr)) code |= 32;
      // Nothing but the allow-list.
      for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).find("/root") != std::string::npos) code |= 64;
      const bool readable = xauthority == "/etc/hostname";
      if (!is("XAUTHORITY", readable ? xauthority.c_str() : nullptr)) code |= 128;

      ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (const auto& [name, value] : env) ::unsetenv(name.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 failed, 2 ids or root came back, 4 home and name, 8 display "
                                         "and language, 16 path, 32 root's variables, 64 a path into /root, "
                                         "128 XAUTHORITY";
  }
}

// The change of user makes the process as dumpable as fs.suid_dumpable says; on a machine where
// that is 1 another program of the user could then attach to the window and take the helper's
// socket. The setting is the machine's, set to 1 only for the child's change and put back.
TEST(SessionUser, StaysOutOfReachOfTheUsersOtherPrograms) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  const char* knob = "/proc/sys/fs/suid_dumpable";
  std::string before;
  if (!(std::ifstream(knob) >> before)) GTEST_SKIP() << "no " << knob;
  DesktopUser user{65534, 65534, "someone", "/home/someone", "/bin/sh", {65534}};
  const EnvLookup lookup = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  for (const std::string setting : {"0", "1", "2"}) {
    SCOPED_TRACE("fs.suid_dumpable = " + setting);
    if (!(std::ofstream(knob) << setting)) GTEST_SKIP() << "cannot set " << knob;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!become_session_user(user, lookup)) ::_exit(1);
      ::_exit(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 2);
    }
    int status = 0;
    const bool waited = ::waitpid(child, &status, 0) == child;
    std::ofstream(knob) << before;
    ASSERT_TRUE(waited && WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 failed, 2 dumpable";
  }
}

}  // namespace
}  // namespace dm::os
