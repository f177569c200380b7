// Who the programs started for the desktop run as: the decision with a starter that only notes
// what it was asked, and, as root, a real child that must come up as the unprivileged user.
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "engine/command_error.hpp"
#include "engine/os/desktop_programs.hpp"

namespace dm::os {
namespace {

using namespace std::chrono_literals;

EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

struct Noted {
  std::string how;  // "start", "run", "show_here"
  std::string program;
  std::vector<std::string> args;
  std::optional<uid_t> user;
  std::vector<std::string> env;
};

struct FakeStarter {
  std::vector<Noted> noted;
  int exit_status = 0;
  ProgramStarter starter() {
    ProgramStarter s;
    auto note = [this](const char* how, const std::string& p, const std::vector<std::string>& a, const ProgramStart& h) {
      Noted n{how, p, a, std::nullopt, {}};
      if (h.user != nullptr) n.user = h.user->uid;
      if (h.environment != nullptr) n.env = *h.environment;
      noted.push_back(n);
    };
    s.start = [note](const std::string& p, const std::vector<std::string>& a, const ProgramStart& h) -> IoStatus {
      note("start", p, a, h);
      return {};
    };
    s.run = [this, note](const std::string& p, const std::vector<std::string>& a, const ProgramStart& h,
                         std::chrono::milliseconds) -> IoResult<int> {
      note("run", p, a, h);
      return exit_status;
    };
    s.show_here = [this](const std::string& path, std::chrono::milliseconds) -> IoStatus {
      noted.push_back(Noted{"show_here", "", {path}, std::nullopt, {}});
      return {};
    };
    return s;
  }
};

// Every account the system has, home or not: nobody (65534), whose home does not exist, stands
// in for a desktop user here.
std::expected<DesktopUser, std::string> any_account(uid_t uid) {
  auto account = system_account(uid);
  if (!account) return std::unexpected("no account has the uid " + std::to_string(uid));
  return *account;
}

bool has(const std::vector<std::string>& env, const std::string& entry) {
  return std::find(env.begin(), env.end(), entry) != env.end();
}

TEST(DesktopPrograms, WhoTheProgramsRunAs) {
  // uid 65534 is "nobody" on Debian. The bus named is the user's own, so it is kept.
  const std::map<std::string, std::string> session = {{"HOME", "/root"},
                                                      {"DISPLAY", ":0"},
                                                      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/65534/bus"}};
  struct Case {
    const char* name;
    uid_t euid;
    std::map<std::string, std::string> extra;
    std::optional<uid_t> as;  // the user the programs start as; nothing: as this process
    bool refused;             // root without a user: nothing starts
  };
  const Case cases[] = {
      {"not root: as this process", 1000, {{"PKEXEC_UID", "65534"}}, std::nullopt, false},
      {"root through pkexec", 0, {{"PKEXEC_UID", "65534"}}, 65534, false},
      {"root through sudo", 0, {{"SUDO_UID", "65534"}}, 65534, false},
      {"root with neither", 0, {}, std::nullopt, true},
      {"root with a uid of 0", 0, {{"PKEXEC_UID", "0"}}, std::nullopt, true},
      {"root with a uid of no account", 0, {{"SUDO_UID", "99999"}}, std::nullopt, true},
  };
  const std::string odd = "/home/u/My Photos/it's \"x\" $(y).jpg";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto env = session;
    env.insert(c.extra.begin(), c.extra.end());
    FakeStarter fake;
    DesktopPrograms programs(find_desktop_user(c.euid, env_of(env), any_account), env_of(env), fake.starter());
    const IoStatus started = programs.start("xdg-open", {odd});
    const IoStatus shown = programs.show_item(odd, 1500ms);
    if (c.refused) {
      ASSERT_FALSE(started);
      ASSERT_FALSE(shown);
      const CommandError e = error_from_io(started.error());
      EXPECT_EQ(e.code, codes::access_denied);
      EXPECT_NE(e.detail.find("runs as root"), std::string::npos) << e.detail;
      EXPECT_EQ(error_from_io(shown.error()).code, codes::access_denied);
      EXPECT_TRUE(fake.noted.empty());
      continue;
    }
    ASSERT_TRUE(started);
    ASSERT_TRUE(shown);
    ASSERT_EQ(fake.noted.size(), 2u);
    EXPECT_EQ(fake.noted[0].how, "start");
    EXPECT_EQ(fake.noted[0].program, "xdg-open");
    EXPECT_EQ(fake.noted[0].args, std::vector<std::string>{odd});
    EXPECT_EQ(fake.noted[0].user, c.as);
    if (!c.as) {
      EXPECT_TRUE(fake.noted[0].env.empty());  // this process's own
      EXPECT_EQ(fake.noted[1].how, "show_here");
      EXPECT_EQ(fake.noted[1].args, std::vector<std::string>{odd});
      continue;
    }
    EXPECT_FALSE(has(fake.noted[0].env, "HOME=/root"));
    EXPECT_TRUE(has(fake.noted[0].env, "DISPLAY=:0"));
    EXPECT_TRUE(has(fake.noted[0].env, "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/65534/bus"));
    const Noted& call = fake.noted[1];
    EXPECT_EQ(call.how, "run");
    EXPECT_EQ(call.program, "gdbus");
    EXPECT_EQ(call.user, c.as);
    EXPECT_EQ(call.env, fake.noted[0].env);
    EXPECT_EQ(call.args, DesktopPrograms::show_items_call("file:///home/u/My%20Photos/it's%20%22x%22%20$(y).jpg"));

    // A file manager that fails leaves the caller to open the folder.
    fake.exit_status = 1;
    EXPECT_FALSE(programs.show_item(odd, 1500ms));
  }
}

TEST(DesktopPrograms, TheFileManagerCallCannotBeMisread) {
  for (const std::string uri : {"file:///tmp/it's%20x", "file:///tmp/a\"b\\c", "file:///tmp/']; x"}) {
    SCOPED_TRACE(uri);
    const auto args = DesktopPrograms::show_items_call(uri);
    ASSERT_EQ(args.size(), 10u);
    EXPECT_EQ(args[7], "org.freedesktop.FileManager1.ShowItems");
    // The array text reads back as exactly one string, this one, as gdbus reads it.
    GVariant* value = g_variant_parse(G_VARIANT_TYPE("as"), args[8].c_str(), nullptr, nullptr, nullptr);
    ASSERT_NE(value, nullptr) << args[8];
    ASSERT_EQ(g_variant_n_children(value), 1u);
    const gchar* back = nullptr;
    g_variant_get_child(value, 0, "&s", &back);
    EXPECT_EQ(std::string(back), uri);
    g_variant_unref(value);
    GVariant* startup = g_variant_parse(G_VARIANT_TYPE_STRING, args[9].c_str(), nullptr, nullptr, nullptr);
    ASSERT_NE(startup, nullptr);
    EXPECT_STREQ(g_variant_get_string(startup, nullptr), "");
    g_variant_unref(startup);
  }
  // Root with a desktop user but no session bus of theirs: gdbus would launch one; nothing runs.
  FakeStarter fake;
  const auto env = env_of({{"PKEXEC_UID", "65534"}});
  DesktopPrograms programs(find_desktop_user(0, env, any_account), env, fake.starter());
  EXPECT_FALSE(programs.show_item("/tmp/x", 1500ms));
  EXPECT_TRUE(fake.noted.empty());
}

TEST(DesktopPrograms, ARealChildRunsAsTheUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const auto env = env_of({{"SUDO_UID", "65534"}, {"DISPLAY", ":9"}});
  const auto who = find_desktop_user(0, env, any_account);
  ASSERT_TRUE(who.user) << who.problem;
  std::vector<std::string> user_env = desktop_user_environment(*who.user, env);
  const ProgramStart as_user{&user_env, &*who.user};

  // A descriptor root holds open without close-on-exec must not reach the user's program.
  const int held = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 0);
  const std::string fd = "/proc/self/fd/" + std::to_string(held);
  const std::string script =
      "[ \"$(id -u)\" = 65534 ] || exit 2; [ \"$(id -ru)\" = 65534 ] || exit 3;"
      "[ \"$(id -g)\" = \"" + std::to_string(who.user->gid) + "\" ] || exit 4;"
      "for g in $(id -G); do [ \"$g\" = 0 ] && exit 5; done;"
      "[ \"$HOME\" = \"" + who.user->home + "\" ] || exit 6; [ \"$DISPLAY\" = :9 ] || exit 7;"
      "[ -e " + fd + " ] && exit 8; exit 0";
  auto status = run_program("sh", {"-c", script}, as_user, 10s);
  ::close(held);
  ASSERT_TRUE(status) << status.error().text();
  EXPECT_EQ(*status, 0) << "see the script's exit codes";

  // A program that is not there is reported by the child, as ENOENT.
  auto missing = start_program("dm-no-such-program-anywhere", {}, as_user);
  ASSERT_FALSE(missing);
  EXPECT_EQ(error_from_io(missing.error()).code, codes::device_lost);
  // One that does not end in time is killed.
  auto slow = run_program("sleep", {"5"}, as_user, 100ms);
  EXPECT_FALSE(slow);
  EXPECT_TRUE(start_program("true", {"a b"}, as_user));
}

}  // namespace
}  // namespace dm::os
