// The dispatcher with its jobs: answers and events, stop and the newest cancellable job, a job
// that fails by itself, and the short commands about, open_path and show_path.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "app/command/blocking_pool.hpp"
#include "app/command/command_context.hpp"
#include "app/command/handlers/handlers.hpp"
#include "app/scan/scan.hpp"
#include "command_support.hpp"
#include "engine/command_error.hpp"
#include "engine/os/process.hpp"
#include "test_support.hpp"

namespace dm::command {
namespace {

using namespace std::chrono_literals;
using test::call;
using test::start;

void spill(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

Json parse(const std::string& answer_line) { return Json::parse(answer_line.substr(answer_line.find(':') + 1)); }

// The block lines of a mapfile: what was copied, without its comments and status line.
std::string map_blocks(const std::string& mapfile) {
  std::ifstream in(mapfile);
  std::string line, out;
  bool status_seen = false;
  while (std::getline(in, line)) {
    if (line.starts_with("#")) continue;
    if (!status_seen) {
      status_seen = true;
      continue;
    }
    out += line + "\n";
  }
  return out;
}

// A machine whose copy clock moves 100 ms at every look, so that a copy sends events as it goes.
std::shared_ptr<CommandEnv> copy_env() {
  auto env = test::quiet_env();
  auto now = std::make_shared<std::atomic<int64_t>>(0);
  env->copy_clock = [now] { return imaging::Instant{} + std::chrono::milliseconds(*now += 100); };
  return env;
}

struct CommandFiles : ::testing::Test {
  dm::test::TempDir tmp;
  std::string dir = tmp.path();
  std::string source(size_t size, uint32_t seed = 3) {
    std::string p = dir + "/source-" + std::to_string(seed) + ".bin";
    spill(p, dm::test::pattern(size, seed));
    return p;
  }
};

TEST_F(CommandFiles, StopBeforeAnyJobAndTwiceChangesNothing) {
  test::RecordingOutlet outlet;
  Dispatcher d(outlet, copy_env());
  EXPECT_EQ(call(d, "stop"), "reply:null");
  EXPECT_EQ(call(d, "stop"), "reply:null");
  std::string src = source(1 << 20);
  Json r = parse(call(d, "start_copy", {{"source", src}, {"image", dir + "/a.img"}, {"fragile", false}}));
  EXPECT_EQ(r["outcome"], "completed");
  // stop after the job ended sets its spent flag only; the next job gets a fresh one.
  EXPECT_EQ(call(d, "stop"), "reply:null");
  EXPECT_EQ(call(d, "stop"), "reply:null");
  r = parse(call(d, "start_copy", {{"source", src}, {"image", dir + "/b.img"}, {"fragile", true}}));
  EXPECT_EQ(r["outcome"], "completed");
  EXPECT_EQ(dm::test::slurp(dir + "/b.img"), dm::test::slurp(src));
}

TEST_F(CommandFiles, CopyEventsComeBeforeTheReplyAndTheLastIsTheResult) {
  test::RecordingOutlet outlet;
  Dispatcher d(outlet, copy_env());
  std::string src = source(3 << 20);
  std::vector<std::string> order;
  std::mutex m;
  outlet.hook = [&](std::string_view name, const std::string&) {
    std::lock_guard l(m);
    order.emplace_back(name);
  };
  auto reply = start(d, "start_copy", {{"source", src}, {"image", dir + "/c.img"}, {"fragile", false}});
  Json r = parse(reply.get());
  auto copies = outlet.payloads("copy");
  ASSERT_GE(copies.size(), 2u);
  EXPECT_EQ(Json::parse(copies.back()), r["last"]);
  EXPECT_EQ(r["image"], dir + "/c.img");
  EXPECT_EQ(r["last"]["cells"].get<std::string>(), std::string(640, '+'));
  for (const auto& n : order) EXPECT_EQ(n, "copy");
}

TEST_F(CommandFiles, StopReachesOnlyTheNewestCancellableJob) {
  test::RecordingOutlet outlet;
  auto env = copy_env();
  Dispatcher d(outlet, env);
  test::Gate copy_running, copy_go, health_running, health_go;
  std::atomic<bool> copy_held{false}, health_held{false};
  outlet.hook = [&](std::string_view name, const std::string&) {
    if (name == "copy" && !copy_held.exchange(true)) {
      copy_running.open();
      copy_go.wait();
    }
    if (name == "health" && !health_held.exchange(true)) {
      health_running.open();
      health_go.wait();
    }
  };
  std::string src = source(4 << 20);
  auto copy = start(d, "start_copy", {{"source", src}, {"image", dir + "/copy.img"}, {"fragile", false}});
  copy_running.wait();
  auto health = start(d, "check_health", {{"path", source(4 << 20, 9)}});
  health_running.wait();
  EXPECT_EQ(call(d, "stop"), "reply:null");  // answered while both jobs are held
  health_go.open();
  copy_go.open();
  Json h = parse(health.get());
  EXPECT_EQ(h["cancelled"], true);
  EXPECT_EQ(h["tried"], 1);
  EXPECT_EQ(h["smart"]["unavailable"], "not-supported");
  Json c = parse(copy.get());
  EXPECT_EQ(c["outcome"], "completed");
  EXPECT_EQ(dm::test::slurp(dir + "/copy.img"), dm::test::slurp(src));
  // One "health" event per point read, the report after the last.
  EXPECT_EQ(outlet.payloads("health"), std::vector<std::string>{R"({"done":1,"total":64})"});
}

TEST_F(CommandFiles, StoppedCopyResumedMatchesAnUninterruptedOne) {
  std::string src = source(6 << 20);
  test::RecordingOutlet outlet;
  Dispatcher d(outlet, copy_env());
  std::atomic<bool> stopped{false};
  outlet.hook = [&](std::string_view name, const std::string&) {
    // Pressed from the job's own thread at its first event, after the priority area.
    if (name == "copy" && !stopped.exchange(true)) d.dispatch("stop", Json::object(), [](Answer) {});
  };
  Json args = {{"source", src}, {"image", dir + "/resumed.img"}, {"fragile", false}};
  Json first = parse(call(d, "start_copy", args));
  EXPECT_EQ(first["outcome"], "cancelled");
  EXPECT_GT(first["last"]["non_tried"].get<uint64_t>(), 0u);
  Json copy = parse(call(d, "existing_copy", {{"image", dir + "/resumed.img"}}));
  EXPECT_EQ(copy["complete"], false);
  EXPECT_EQ(copy["finished"], first["last"]["finished"]);

  Json second = parse(call(d, "start_copy", args));
  EXPECT_EQ(second["outcome"], "completed");
  Json whole = parse(call(d, "start_copy", {{"source", src}, {"image", dir + "/whole.img"}, {"fragile", false}}));
  EXPECT_EQ(whole["outcome"], "completed");
  EXPECT_EQ(map_blocks(dir + "/resumed.img.map"), map_blocks(dir + "/whole.img.map"));
  EXPECT_EQ(dm::test::slurp(dir + "/resumed.img"), dm::test::slurp(dir + "/whole.img"));
  EXPECT_EQ(call(d, "existing_copy", {{"image", dir + "/resumed.img"}}),
            "reply:{\"finished\":6291456,\"size\":6291456,\"complete\":true}");
  EXPECT_EQ(call(d, "existing_copy", {{"image", dir + "/nothing.img"}}), "reply:null");
}

// A desktop user cannot open a disk: the identity check of a copy already there reads the disk
// the way the copy did (through the disk helper in the program), or the copy is never found.
TEST_F(CommandFiles, ExistingCopyReadsTheDiskThroughTheProgramsOpener) {
  std::string src = source(1 << 20);
  auto env = copy_env();
  auto opened = std::make_shared<std::vector<std::pair<std::string, bool>>>();
  // The disk as the page names it exists only behind the opener, as a root-only node would.
  const std::string disk = dir + "/not-openable-here";
  env->open_source = [opened, src, disk](const std::string& p, bool direct) {
    opened->emplace_back(p, direct);
    return open_source(p == disk ? src : p, direct);
  };
  test::RecordingOutlet outlet;
  Dispatcher d(outlet, env);
  Json done = parse(call(d, "start_copy", {{"source", src}, {"image", dir + "/a.img"}, {"fragile", false}}));
  ASSERT_EQ(done["outcome"], "completed");
  opened->clear();
  EXPECT_EQ(call(d, "existing_copy", {{"image", dir + "/a.img"}, {"source", disk}}),
            "reply:{\"finished\":1048576,\"size\":1048576,\"complete\":true}");
  EXPECT_EQ(*opened, (std::vector<std::pair<std::string, bool>>{{disk, false}}));
  // A disk that cannot be opened at all is never taken for the one the copy names.
  env->open_source = [](const std::string&, bool) -> IoResult<DeviceSource> {
    return io_fail(IoKind::PermissionDenied, "no helper");
  };
  EXPECT_EQ(call(d, "existing_copy", {{"image", dir + "/a.img"}, {"source", disk}}), "reply:null");
}

// A disk host that fails in a way no job expects.
class ExplodingHost final : public os::DiskHost {
 public:
  std::vector<std::string> list_dir(const std::string&) const override { throw std::runtime_error("sysfs exploded"); }
};

TEST(CommandJobs, AJobThatThrowsAnswersIoAndTheNextCallIsAnswered) {
  test::RecordingOutlet outlet;
  auto env = test::quiet_env();
  env->host = std::make_shared<ExplodingHost>();
  Dispatcher d(outlet, env);
  EXPECT_EQ(call(d, "disks"), R"(error:{"code":"io","detail":"the job failed: sysfs exploded"})");
  EXPECT_EQ(call(d, "stop"), "reply:null");
  EXPECT_EQ(call(d, "disks"), R"(error:{"code":"io","detail":"the job failed: sysfs exploded"})");
  EXPECT_EQ(call(d, "existing_copy", {{"image", "/nonexistent/x.img"}}), "reply:null");
}

TEST(CommandJobs, JobErrorsAreErrorObjects) {
  test::RecordingOutlet outlet;
  Dispatcher d(outlet, test::quiet_env());
  EXPECT_EQ(call(d, "check_health", {{"path", "/nonexistent/disk"}}),
            R"x(error:{"code":"device-lost","detail":"No such file or directory (os error 2)"})x");
  EXPECT_EQ(call(d, "start_copy", {{"source", "/dev/null"}, {"image", "/dev/sdz"}, {"fragile", false}}).substr(0, 23),
            R"(error:{"code":"invalid")");
}

TEST(CommandAbout, AdminIsWhetherTheDiskHelperRunsAndWaitsForItsPrompt) {
  test::RecordingOutlet outlet;
  auto env = test::quiet_env();
  std::atomic<bool> readable{true};
  test::Gate prompt;
  prompt.open();
  env->disks_readable = [&] {
    prompt.wait();
    return readable.load();
  };
  Dispatcher d(outlet, env);
  EXPECT_EQ(call(d, "about"), R"(reply:{"version":"0.1.1","admin":true})");
  readable = false;
  EXPECT_EQ(call(d, "about"), R"(reply:{"version":"0.1.1","admin":false})");
  // Without the password tool, nothing the user does in the program can bring the rights: the
  // page then says which package to install.
  env->password_tool_missing = [] { return true; };
  EXPECT_EQ(call(d, "about"), R"(reply:{"version":"0.1.1","admin":false,"no_password_tool":true})");
  readable = true;
  EXPECT_EQ(call(d, "about"), R"(reply:{"version":"0.1.1","admin":true})");
  env->password_tool_missing = [] { return false; };

  // While the password prompt is open, the answer waits for the user's choice; the caller's
  // thread is not held meanwhile.
  test::Gate closed_prompt;
  env->disks_readable = [&] {
    closed_prompt.wait();
    return true;
  };
  Dispatcher d2(outlet, env);
  auto t0 = std::chrono::steady_clock::now();
  auto answer = test::start(d2, "about");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
  EXPECT_EQ(answer.wait_for(50ms), std::future_status::timeout);
  closed_prompt.open();
  EXPECT_EQ(answer.get(), R"(reply:{"version":"0.1.1","admin":true})");
}

// The page reaches only what the program wrote in this run, by the path the program gave it; the
// opener gets the kernel's name of it as one argument, never through a shell.
TEST(CommandPaths, OnlyWhatTheProgramWroteIsOpenedOrShown) {
  test::RecordingOutlet outlet;
  auto env = test::quiet_env();
  std::vector<std::vector<std::string>> started;
  std::vector<std::string> shown;
  bool bus = false;
  int fail = 0;
  env->start_program = [&](const std::string& program, const std::vector<std::string>& args) -> IoStatus {
    if (fail != 0) return os_fail(fail);
    std::vector<std::string> v{program};
    v.insert(v.end(), args.begin(), args.end());
    started.push_back(v);
    return {};
  };
  env->show_item = [&](const std::string& path) -> IoStatus {
    if (!bus) return io_fail(IoKind::NotFound, "no session bus");
    shown.push_back(path);
    return {};
  };
  Dispatcher d(outlet, env);
  dm::test::TempDir dir;
  const std::string odd = dir / "My Photos $(rm -rf x);'c'";
  std::filesystem::create_directory(odd);
  const std::string report = parse(call(d, "write_report", {{"dest", odd}, {"name", "-n --help"}, {"text", "x"}}));
  ASSERT_EQ(report, odd + "/-n --help.txt");
  const std::string real_report = std::filesystem::canonical(report);
  { std::ofstream(dir / "evil.desktop") << "[Desktop Entry]\nExec=sh -c 'touch pwned'\n"; }
  std::filesystem::create_symlink(report, dir / "link.txt");

  struct Case {
    const char* command;
    std::string path;
    const char* why;  // the refusal's reason; nullptr: accepted
  } cases[] = {
      {"open_path", "https://example.com/x", "is an address"},
      {"open_path", "smb://server/share", "is an address"},
      {"open_path", "file://" + report, "is an address"},
      {"show_path", "HTTP://example.com", "is an address"},
      {"open_path", dir / "evil.desktop", "is a desktop entry"},
      {"show_path", dir / "Evil.DESKTOP", "is a desktop entry"},
      {"open_path", "", "is no folder or report that the program wrote in this run"},
      {"open_path", "-n --help", "is no folder or report that the program wrote in this run"},
      {"open_path", odd, "is no folder or report that the program wrote in this run"},  // only its report
      {"open_path", dir / "link.txt", "is no folder or report that the program wrote in this run"},
      {"show_path", "/etc/passwd", "is no folder or file that the program wrote in this run"},
      {"open_path", report, nullptr},
      {"show_path", report, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.path);
    std::string answer = call(d, c.command, {{"path", c.path}});
    if (c.why == nullptr) {
      EXPECT_EQ(answer, "reply:null");
      continue;
    }
    Json e = parse(answer);
    EXPECT_EQ(e["code"], "invalid");
    EXPECT_EQ(e["detail"].get<std::string>().rfind(c.path + " " + c.why, 0), 0u) << e;
  }
  // show_path without a bus opens the folder that holds the report.
  using V = std::vector<std::string>;
  const std::string real_folder = std::filesystem::path(real_report).parent_path();
  EXPECT_EQ(started, (std::vector<V>{V{"xdg-open", real_report}, V{"xdg-open", real_folder}}));
  bus = true;
  EXPECT_EQ(call(d, "show_path", {{"path", report}}), "reply:null");
  EXPECT_EQ(shown, V{real_report});
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));

  // Another file in the report's place is not what the program wrote: one made anew there (its
  // inode number may well be the report's, freed a moment before), and a link to another file.
  std::filesystem::remove(report);
  { std::ofstream(report) << "not ours"; }
  EXPECT_EQ(parse(call(d, "open_path", {{"path", report}}))["detail"],
            report + " is no longer the folder or file that the program wrote there");
  std::filesystem::remove(report);
  std::filesystem::create_symlink(dir / "evil.desktop", report);
  EXPECT_EQ(parse(call(d, "open_path", {{"path", report}}))["detail"],
            report + " is no longer the folder or file that the program wrote there");
  // Written again, it opens again; a failing opener is reported by its errno.
  std::filesystem::remove(report);
  ASSERT_EQ(parse(call(d, "write_report", {{"dest", odd}, {"name", "-n --help"}, {"text", "y"}})), report);
  fail = ENOENT;
  EXPECT_EQ(call(d, "open_path", {{"path", report}}),
            R"x(error:{"code":"device-lost","detail":"No such file or directory (os error 2)"})x");
  bus = false;
  EXPECT_EQ(call(d, "show_path", {{"path", report}}),
            R"x(error:{"code":"device-lost","detail":"No such file or directory (os error 2)"})x");
  fail = EACCES;
  EXPECT_EQ(parse(call(d, "open_path", {{"path", report}}))["code"], "access-denied");
}

TEST(CommandPaths, TheRealStarterReportsAMissingProgram) {
  auto r = os::start_program("dm-no-such-program-anywhere", {"x"});
  ASSERT_FALSE(r);
  EXPECT_EQ(error_from_io(r.error()).code, codes::device_lost);
  EXPECT_TRUE(os::start_program("true", {"a b", ""}));
}

TEST(BlockingPool, NoJobWaitsForAThreadAndIdleThreadsLeave) {
  auto pool = BlockingPool::make(50ms);
  test::Gate go;
  std::atomic<int> running{0}, done{0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(pool->submit([&] {
      ++running;
      go.wait();
      ++done;
    }));
  }
  for (int i = 0; i < 500 && running < 6; ++i) std::this_thread::sleep_for(2ms);
  EXPECT_EQ(running, 6);  // six stuck jobs, six threads
  EXPECT_EQ(pool->threads(), 6u);
  go.open();
  for (int i = 0; i < 500 && pool->threads() > 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(done, 6);
  EXPECT_EQ(pool->threads(), 0u);
  // An idle thread is used again rather than a new one started.
  auto reused = BlockingPool::make(10s);
  std::atomic<int> n{0};
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(reused->submit([&] { ++n; }));
    for (int k = 0; k < 500 && n <= i; ++k) std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(n, 20);
  EXPECT_LE(reused->threads(), 2u);
  reused->close();
}

// A job runs exactly when its call was accepted: when no thread can be started, the call is
// answered "io" and its job never runs later, neither behind a job that ends nor at all.
TEST(BlockingPool, AJobWithoutAThreadIsAnsweredAndNeverRuns) {
  std::atomic<bool> fail{false};
  auto starter = [&](std::function<void()> body) { return !fail && BlockingPool::start_detached(std::move(body)); };
  auto pool = BlockingPool::make(10s, starter);
  test::Gate go;
  std::atomic<int> ran_first{0}, ran_refused{0};
  ASSERT_TRUE(pool->submit([&] {
    go.wait();
    ++ran_first;
  }));
  fail = true;
  EXPECT_FALSE(pool->submit([&] { ++ran_refused; }));
  go.open();
  for (int i = 0; i < 500 && ran_first == 0; ++i) std::this_thread::sleep_for(2ms);
  // The first job's thread is idle now and would take anything still queued.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ran_first, 1);
  EXPECT_EQ(ran_refused, 0);
  EXPECT_EQ(pool->threads(), 1u);
  pool->close();

  // Through the commands: the answer is "io", and the save, analysis or copy never happens.
  test::RecordingOutlet outlet;
  auto env = test::quiet_env();
  env->start_thread = [](std::function<void()>) { return false; };
  Dispatcher d(outlet, env);
  dm::test::TempDir tmp;
  const std::string report = tmp.path() + "/never";
  EXPECT_EQ(call(d, "write_report", {{"dest", tmp.path()}, {"name", "never"}, {"text", "x"}}),
            R"(error:{"code":"io","detail":"no thread could be started for the job"})");
  // about asks the disk helper on a job too: without a thread it is answered, never left waiting.
  EXPECT_EQ(call(d, "about"), R"(error:{"code":"io","detail":"no thread could be started for the job"})");
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(std::filesystem::exists(report + ".txt"));
}

// Every argument that names a file or folder is refused when it holds a NUL character: the
// checks would see the whole text and the system calls only the part before it.
TEST(CommandRefusal, PathsWithANulCharacter) {
  test::RecordingOutlet outlet;
  Dispatcher d(outlet, test::quiet_env());
  const std::string nul("/mnt/x\0/../../ok", 16);
  const std::string reason = R"(invalid value: string "/mnt/x\u0000/../../ok", expected a path without a NUL character)";
  const std::tuple<const char*, Json, const char*> cases[] = {
      {"free_space", {{"path", nul}}, "path"},
      {"free_space", {{"path", "/"}, {"source", nul}}, "source"},
      {"targets", {{"source", nul}}, "source"},
      {"check_health", {{"path", nul}}, "path"},
      {"start_copy", {{"source", nul}, {"image", "/x.img"}, {"fragile", false}}, "source"},
      {"start_copy", {{"source", "/dev/sdb"}, {"image", nul}, {"fragile", false}}, "image"},
      {"existing_copy", {{"image", nul}}, "image"},
      {"existing_copy", {{"image", "/x.img"}, {"source", nul}}, "source"},
      {"analyze", {{"image", nul}, {"deletedDir", "D"}, {"orphansDir", "O"}}, "image"},
      {"save", {{"dest", nul}, {"partitionDir", "P{n}"}}, "dest"},
      {"save", {{"dest", "/tmp"}, {"avoidDisk", nul}, {"partitionDir", "P{n}"}}, "avoidDisk"},
      {"write_report", {{"dest", nul}, {"name", "r"}, {"text", "x"}}, "dest"},
      {"open_path", {{"path", nul}}, "path"},
      {"show_path", {{"path", nul}}, "path"},
  };
  for (const auto& [name, args, key] : cases)
    EXPECT_EQ(call(d, name, args), std::string("refused:invalid args `") + key + "` for command `" + name + "`: " + reason)
        << name << " " << key;
  EXPECT_TRUE(outlet.events().empty());
}

// A new analysis frees the previous catalogue on its job's thread, never on the caller's (the
// window's): millions of entries take a while to free.
TEST(CommandJobs, ThePreviousCatalogueIsFreedOffTheCallersThread) {
  CommandContext ctx;
  ctx.shared = std::make_shared<Shared>();
  ctx.env = test::quiet_env();
  test::RecordingOutlet outlet;
  ctx.outlet = &outlet;
  ctx.pool = BlockingPool::make();
  std::promise<std::thread::id> freed_on;
  ctx.shared->set_scan(std::shared_ptr<Scan>(new Scan, [&](Scan* s) {
    freed_on.set_value(std::this_thread::get_id());
    delete s;
  }));
  std::promise<void> answered;
  const Json args = {{"image", "/nonexistent/x.img"}, {"deletedDir", "D"}, {"orphansDir", "O"}};
  Call c{"analyze", args, [&](Answer) { answered.set_value(); }};
  handle_analyze(ctx, c);
  EXPECT_NE(freed_on.get_future().get(), std::this_thread::get_id());
  answered.get_future().wait();
  ctx.pool->close();
}

}  // namespace
}  // namespace dm::command
