// Several jobs and short commands side by side, every call answered exactly once. Meant also
// for a ThreadSanitizer build (docs/commands.md gives the command).
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "command_support.hpp"
#include "test_support.hpp"

namespace dm::command {
namespace {

// Three sources of 2 MiB plus i times 4096 bytes (2097152, 2101248 and 2105344), each with its own
// pattern seed. Each gets a copy, a health check, a disk list and an existing-copy lookup, all
// started at once.
TEST(CommandConcurrency, JobsAndShortCommandsSideBySide) {
  dm::test::TempDir tmp;
  const std::string dir = tmp.path();
  std::vector<std::string> sources;
  for (uint32_t i = 0; i < 3; ++i) {
    sources.push_back(dir + "/src" + std::to_string(i));
    auto bytes = dm::test::pattern((2u << 20) + i * 4096, i + 1);
    std::ofstream(sources.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto env = test::quiet_env();
  auto now = std::make_shared<std::atomic<int64_t>>(0);
  // One clock shared by all copies. The atomic add lets concurrent jobs move it by 50 ms per look
  // without a data race.
  env->copy_clock = [now] { return imaging::Instant{} + std::chrono::milliseconds(*now += 50); };
  env->disks_readable = [] { return true; };
  test::RecordingOutlet outlet;
  Dispatcher d(outlet, env);

  std::vector<std::future<std::string>> jobs;
  for (size_t i = 0; i < sources.size(); ++i) {
    // Only the second copy is fragile, so both modes run side by side.
    jobs.push_back(test::start(d, "start_copy", {{"source", sources[i]}, {"image", dir + "/img" + std::to_string(i)}, {"fragile", i == 1}}));
    jobs.push_back(test::start(d, "check_health", {{"path", sources[i]}}));
    jobs.push_back(test::start(d, "disks"));
    jobs.push_back(test::start(d, "existing_copy", {{"image", dir + "/img" + std::to_string(i)}}));
  }
  jobs.push_back(test::start(d, "targets", {{"source", nullptr}}));
  jobs.push_back(test::start(d, "free_space", {{"path", dir}}));

  // Short commands from two more threads meanwhile, as the window and a stray caller would.
  std::atomic<int> short_answers{0};
  auto shorts = [&] {
    for (int k = 0; k < 40; ++k) {
      for (const char* name : {"about", "stop", "open_path", "show_path", "nonsense"}) {
        // call gives a non-empty string for a reply, an error or a refusal, so each answered call
        // is counted once.
        std::string a = test::call(d, name, {{"path", "/tmp/x"}});
        if (!a.empty()) ++short_answers;
      }
    }
  };
  std::thread t1(shorts), t2(shorts);
  t1.join();
  t2.join();
  // 2 threads × 40 rounds × 5 names = 400: every short call got exactly one answer.
  EXPECT_EQ(short_answers, 2 * 40 * 5);
  for (auto& f : jobs) {
    std::string a = f.get();
    // Every job answers with a reply, never an error or a refusal.
    EXPECT_TRUE(a.starts_with("reply:")) << a;
  }
  EXPECT_FALSE(outlet.payloads("copy").empty());
  EXPECT_FALSE(outlet.payloads("health").empty());
}

}  // namespace
}  // namespace dm::command
