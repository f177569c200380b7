// The analysis commands side by side through the dispatcher: analyses that replace the Scan
// while folder listings, searches, selections and previews run on their own threads. Under
// ThreadSanitizer (docs/testing.md) this checks the handlers, the job pool, the scan slot and
// the selection lock together.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "command_support.hpp"
#include "test_support.hpp"

namespace dm::command {
namespace {

using test::call;
using test::start;

TEST(AnalysisCommands, AnalyzeFolderSelectPreviewSideBySide) {
  dm::test::TempDir dir;
  const std::string img = dir / "disk.img";
  const std::string file = dir / "photo.jpg";
  {
    std::ofstream f(file, std::ios::binary);
    const auto bytes = dm::test::pattern(3000);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string make = "mkfs.vfat -C '" + img + "' 8192 >/dev/null 2>&1 && MTOOLS_SKIP_CHECK=1 mmd -i '" + img +
                           "' ::A ::B && for n in 1 2 3 4 5 6; do MTOOLS_SKIP_CHECK=1 mcopy -i '" + img + "' '" +
                           file + "' ::A/p$n.jpg && MTOOLS_SKIP_CHECK=1 mcopy -i '" + img + "' '" + file +
                           "' ::B/q$n.jpg || exit 1; done";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "needs mkfs.vfat and mtools";

  test::RecordingOutlet outlet;
  Dispatcher d(outlet, test::quiet_env());
  const Json analyze = {{"image", img}, {"deletedDir", "DELETED"}, {"orphansDir", "ORPHANS"}};
  ASSERT_EQ(call(d, "analyze", analyze).rfind("reply:", 0), 0u);

  std::vector<std::future<std::string>> jobs;
  std::mutex jobs_lock;
  auto keep = [&](std::future<std::string> f) {
    std::lock_guard lock(jobs_lock);
    jobs.push_back(std::move(f));
  };
  std::thread browser([&] {
    for (int i = 0; i < 30; ++i) {
      keep(start(d, "folder", {{"key", "0/A"}, {"query", ""}, {"limit", 100}}));
      keep(start(d, "folder", {{"key", ""}, {"kind", "photo"}, {"query", "Q"}, {"limit", 5}}));
      keep(start(d, "preview", {{"id", i % 12}}));
    }
  });
  std::thread selector([&] {
    for (int i = 0; i < 60; ++i) {
      keep(start(d, "select", {{"folder", "0/B"}, {"ids", {1, 2, 99}}, {"on", i % 2 == 0}}));
      keep(start(d, "selection"));
    }
  });
  for (int i = 0; i < 4; ++i) keep(start(d, "analyze", analyze));
  browser.join();
  selector.join();
  for (auto& f : jobs) {
    const std::string a = f.get();
    // Each call answers; one that came while an analysis ran may find no Scan.
    EXPECT_TRUE(a.rfind("reply:", 0) == 0 || a == R"(error:{"code":"no-scan","detail":""})") << a;
  }
  EXPECT_EQ(call(d, "selection").rfind("reply:{\"files\":", 0), 0u);
}

}  // namespace
}  // namespace dm::command
