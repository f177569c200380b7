#include <gtest/gtest.h>

#include "app/scan/scan.hpp"
#include "app/shared_state.hpp"

namespace dm {
namespace {

TEST(Shared, StopBeforeAnyJobDoesNothing) {
  Shared s;
  s.stop();
  auto f = s.new_cancel_flag();
  EXPECT_FALSE(f.is_cancelled());
}

TEST(Shared, StopReachesOnlyTheNewestJob) {
  Shared s;
  auto health = s.new_cancel_flag();
  auto save = s.new_cancel_flag();
  s.stop();
  EXPECT_TRUE(save.is_cancelled());
  EXPECT_FALSE(health.is_cancelled());
}

TEST(Shared, ScanSlotGivesNoScanUntilFilledAndOldReadersKeepTheirs) {
  Shared s;
  auto none = s.current_scan();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), (CommandError{codes::no_scan, ""}));
  auto scan = std::make_shared<Scan>();
  scan->unsupported.push_back({"unknown", 1, 512});
  s.set_scan(scan);
  scan.reset();
  auto held = s.current_scan().value();
  s.clear_scan();  // a new analysis starts
  EXPECT_FALSE(s.current_scan());
  EXPECT_EQ(held->unsupported.size(), 1u);
}

// A save reads the Scan and where it was read from together: never one analysis's Scan with
// another's source, and never a source for a Scan that no analysis stored.
TEST(Shared, AScanComesWithTheOriginOfItsOwnAnalysis) {
  Shared s;
  auto origin = [](const char* disk) { return ScanOrigin{std::string(disk), std::nullopt, {}}; };
  auto disk_of = [&s]() { return s.current_scan_with_origin().value().origin.disk; };
  const uint64_t first = s.begin_analysis();
  s.set_analysis_origin(first, origin("/dev/sdb"));
  EXPECT_FALSE(s.current_scan_with_origin());  // no Scan yet
  s.store_analysis(first, std::make_shared<Scan>());
  EXPECT_EQ(disk_of(), "/dev/sdb");

  const uint64_t second = s.begin_analysis();
  s.set_analysis_origin(first, origin("/dev/sdc"));  // the older analysis, late: ignored
  EXPECT_FALSE(s.current_scan_with_origin());
  s.store_analysis(second, std::make_shared<Scan>());
  EXPECT_EQ(disk_of(), std::nullopt);  // the second analysis set none
  s.set_scan(std::make_shared<Scan>());
  EXPECT_EQ(disk_of(), std::nullopt);
}

// What the program wrote is found by the exact text it gave out; a copy's source by the image.
TEST(Shared, WrittenPlacesAndCopies) {
  Shared s;
  s.note_written({"/out/report.txt", {1, 10}, Written::Report});
  s.note_written({"/out/report.txt", {1, 10}, Written::Report});  // noted once
  s.note_written({"/out/report.txt", {1, 11}, Written::Report});  // written again: another file
  EXPECT_EQ(s.written_at("/out/report.txt").size(), 2u);
  EXPECT_TRUE(s.written_at("/out/report.txt/").empty());
  EXPECT_TRUE(s.written_at("/out").empty());
  EXPECT_EQ(s.copy_source({1, 20}), std::nullopt);
  s.note_copy({1, 20}, "/dev/sdb");
  s.note_copy({1, 20}, "/dev/sdc");  // the same image copied again, from another disk
  EXPECT_EQ(s.copy_source({1, 20}), "/dev/sdc");
  EXPECT_EQ(s.copy_source({2, 20}), std::nullopt);
}

}  // namespace
}  // namespace dm
