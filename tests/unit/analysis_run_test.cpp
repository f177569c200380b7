// The analyze job around the catalogue: its events, its summary, the map beside the image, the
// scan slot it fills, and analyses that overlap.
#include <gtest/gtest.h>

#include <thread>

#include "app/scan/analysis_run.hpp"
#include "app/scan/catalogue_queries.hpp"
#include "app/scan/preview.hpp"
#include "app/scan/scan_json.hpp"
#include "app/scan/selection.hpp"
#include "scan_support.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

// Records every event an analysis reports, in order, as its name and payload.
struct Recorded {
  std::vector<std::pair<std::string, Json>> events;
  // The function it returns keeps a pointer to this Recorded, so the Recorded must outlive every
  // analysis that is given it.
  EventFn fn() {
    return [this](std::string_view name, Json payload) { events.emplace_back(std::string(name), std::move(payload)); };
  }
};

TEST(AnalysisRun, ImageWithoutPartitionsGivesAnEmptyStoredCatalogue) {
  test::TempDir dir;
  const std::string image = dir / "disk.img";
  { std::ofstream(image, std::ios::binary) << std::string(1 << 20, '\0'); }
  Shared shared;
  Recorded rec;
  // The "DELETED" passed here is what the summary reports as deleted_dir.
  auto s = run_analysis(shared, shared.begin_analysis(), image, "DELETED", "ORPHANS", std::nullopt, rec.fn());
  ASSERT_TRUE(s);
  // With no map beside the image, copied equals image_size: all 1048576 bytes.
  EXPECT_EQ(analysis_summary_value(*s).dump(),
            R"({"volumes":[],"unsupported":[],"folders":0,"files":0,"bytes":0,"deleted":0,"carved":0,"deep":null,)"
            R"("photo":0,"video":0,"document":0,"other":0,"intact":0,"damaged":0,"partial":0,"unchecked":0,)"
            R"("has_map":false,"image_size":1048576,"copied":1048576,"deleted_dir":"DELETED"})");
  // Only two events arrive: the partitions stage over the one image, and a check stage that has
  // nothing to check.
  ASSERT_EQ(rec.events.size(), 2u);
  EXPECT_EQ(rec.events[0].first, "analyze");
  EXPECT_EQ(rec.events[0].second.dump(), R"({"stage":"partitions","done":0,"total":1,"found":0})");
  EXPECT_EQ(rec.events[1].second.dump(), R"({"stage":"check","done":0,"total":0,"found":0})");
  // Even an empty catalogue is stored in the slot.
  EXPECT_TRUE(shared.current_scan());
}

TEST(AnalysisRun, MapfileBesideTheImage) {
  test::TempDir dir;
  const std::string image = dir / "disk.img";
  { std::ofstream(image, std::ios::binary) << std::string(65536, '\0'); }
  // Each case writes one file beside the image, then checks whether it is taken as the map and how
  // many bytes count as copied. For the valid map only the block marked "+" counts, 0x4000 of the
  // 65536 bytes; whenever the file is not taken, the whole image counts as copied.
  struct Case {
    const char* what;
    const char* file;
    std::string text;
    bool has_map;
    uint64_t copied;
  } cases[] = {
      {"valid map", "disk.img.map", "0x0 +\n0x0 0x4000 +\n0x4000 0xC000 -\n", true, 0x4000},
      {"not a mapfile", "disk.img.map", "hello\n", false, 65536},
      {"not UTF-8", "disk.img.map", "# \xFF\n0x0 +\n0x0 0x10000 +\n", false, 65536},
      {"the extension is kept, not replaced", "disk.map", "0x0 +\n0x0 0x10000 +\n", false, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both names are removed each round, so one case's file never shows up in the next case.
    std::filesystem::remove(dir / "disk.img.map");
    std::filesystem::remove(dir / "disk.map");
    { std::ofstream(dir / c.file, std::ios::binary) << c.text; }
    // A fresh Shared for each case keeps the analyses apart.
    Shared shared;
    auto s = run_analysis(shared, shared.begin_analysis(), image, "D", "O", std::nullopt, nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->has_map, c.has_map);
    EXPECT_EQ(s->copied, c.copied);
  }
}

TEST(AnalysisRun, FailedAnalysisLeavesTheSlotEmpty) {
  Shared shared;
  // The image cannot be opened, and the analysis reports this as device_lost.
  auto s = run_analysis(shared, shared.begin_analysis(), "/nonexistent/disk.img", "D", "O", std::nullopt, nullptr);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().code, codes::device_lost);
  // Nothing is stored, so the slot still answers no_scan with an empty detail, and a selection,
  // which needs a Scan, fails the same way.
  EXPECT_EQ(shared.current_scan().error(), (CommandError{codes::no_scan, ""}));
  EXPECT_EQ(apply_selection(shared, std::nullopt, {}, true).error().code, codes::no_scan);
}

TEST(AnalysisRun, AnOlderAnalysisNeverReplacesANewerOne) {
  test::TempDir dir;
  const std::string older = dir / "older.img";
  const std::string newer = dir / "newer.img";
  { std::ofstream(older, std::ios::binary) << std::string(4096, '\0'); }
  { std::ofstream(newer, std::ios::binary) << std::string(8192, '\0'); }
  Shared shared;
  // Started in this order, second counts as newer than first.
  const uint64_t first = shared.begin_analysis();
  const uint64_t second = shared.begin_analysis();
  // The newer analysis ends first and stores the 8192-byte image.
  ASSERT_TRUE(run_analysis(shared, second, newer, "D", "O", std::nullopt, nullptr));
  // The older one ends last, and still answers its own command.
  auto late = run_analysis(shared, first, older, "D", "O", std::nullopt, nullptr);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->image_size, 4096u);
  EXPECT_EQ((*shared.current_scan())->image->length(), 8192u);
  // A newer analysis that has started empties the slot, and an older one does not fill it.
  const uint64_t third = shared.begin_analysis();
  EXPECT_FALSE(shared.current_scan());
  // second is now older than third, so it finishes but stores nothing.
  ASSERT_TRUE(run_analysis(shared, second, older, "D", "O", std::nullopt, nullptr));
  EXPECT_FALSE(shared.current_scan());
  // Only the newest analysis, third, fills the slot, here with the 4096-byte image.
  ASSERT_TRUE(run_analysis(shared, third, older, "D", "O", std::nullopt, nullptr));
  EXPECT_EQ((*shared.current_scan())->image->length(), 4096u);
}

TEST(AnalyzeProgress, OnlyCarveEventsAreHeldBack) {
  Recorded rec;
  AnalyzeReporter r{rec.fn()};
  emit_analyze_progress(r, "carve", 1, 10, 0);  // 250 ms have "passed" at the start
  emit_analyze_progress(r, "carve", 2, 10, 0);  // too soon: dropped
  emit_analyze_progress(r, "files", 0, 10, 0);  // never dropped
  emit_analyze_progress(r, "carve", 10, 10, 3);  // the last one: always sent
  ASSERT_EQ(rec.events.size(), 3u);
  // The final carve event keeps its own numbers, including found 3.
  EXPECT_EQ(rec.events[2].second.dump(), R"({"stage":"carve","done":10,"total":10,"found":3})");
}

// Browsing, selecting and previewing while analyses run and replace the Scan: under
// ThreadSanitizer (docs/testing.md) this shows the selection lock and the scan slot are the
// only shared state.
TEST(AnalysisConcurrency, QueriesSelectionPreviewAndAnalysesSideBySide) {
  test::TempDir dir;
  const std::string image = dir / "disk.img";
  { std::ofstream(image, std::ios::binary) << std::string(1 << 16, '\0'); }
  // There are 300 files of 64 bytes, laid end to end from offset 0, 19200 bytes in all, inside the
  // 64 KiB image; i % 7 spreads them over folders d0 to d6.
  std::vector<test::ListedFile> entries;
  for (int i = 0; i < 300; ++i)
    entries.push_back(test::file_at({"d" + std::to_string(i % 7), "f" + std::to_string(i) + ".jpg"}, 64,
                                    static_cast<uint64_t>(i) * 64));
  auto built = test::build_scan({test::volume_of("FAT32", std::move(entries))}, std::nullopt, test::pattern(1 << 16));
  Shared shared;
  // The built Scan goes into the slot under a fresh number, so it is the newest one.
  shared.store_analysis(shared.begin_analysis(), built.scan);
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  // Each query takes the slot afresh and skips the call when the slot is empty, as it is while an
  // analysis runs.
  threads.emplace_back([&] {
    for (int i = 0; i < 20; ++i) {
      if (auto s = shared.current_scan()) list_folder(**s, "", std::nullopt, "f1", 100);
      if (auto s = shared.current_scan()) list_folder(**s, "0/d3", std::string("photo"), "", 100);
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < 50; ++i) {
      // The selection goes through Shared rather than through a Scan, and turns the same three ids
      // on and off in turn.
      apply_selection(shared, std::string("0/d1"), {1, 2, 3}, i % 2 == 0);
      if (auto s = shared.current_scan()) selection_summary(**s);
    }
  });
  threads.emplace_back([&] {
    // These preview ids 0 to 49 of the 300 files.
    for (uint32_t i = 0; i < 50; ++i)
      if (auto s = shared.current_scan()) preview_file(**s, i);
  });
  threads.emplace_back([&] {
    for (int i = 0; i < 3; ++i) {
      // Each round empties the slot, stores the empty catalogue of the zero-filled image, then
      // puts the built Scan back under a newer number.
      const uint64_t t = shared.begin_analysis();
      (void)run_analysis(shared, t, image, "D", "O", std::nullopt, nullptr);
      shared.store_analysis(shared.begin_analysis(), built.scan);
    }
    done = true;
  });
  for (auto& t : threads) t.join();
  // The analysis thread finished all three rounds.
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace dm
