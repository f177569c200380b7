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

}  // namespace
}  // namespace dm
