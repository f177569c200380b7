/*
 * Checks that ntfs_runs_to_extents turns plain extent lists and non-resident NTFS data runs into
 * byte extents cut at the data length, and that sparse runs, overflowing runs and resident content
 * give no extent.
 */
#include <gtest/gtest.h>

#include "engine/ntfs/runs_to_extents.hpp"

namespace dm {
namespace {

NtfsAttribute non_resident(std::vector<DataRun> runs, uint64_t size) {
  NtfsAttribute a;
  a.type_code = kAttrData;
  // The size given fills both middle fields of the content; the outer two are zero.
  a.content = NonResidentContent{std::move(runs), 0, size, size, 0};
  return a;
}

TEST(NtfsRunsToExtents, CutsExtentsAtTheDataLength) {
  // Data length 150: the first extent keeps all 100 bytes, the second only 50, and the third none.
  EntryData d = ExtentsData{{{0, 100}, {500, 100}, {900, 100}}, 150};
  EXPECT_EQ(ntfs_runs_to_extents(4096, d), (std::vector<Extent>{{0, 100}, {500, 50}}));
}

TEST(NtfsRunsToExtents, AllocatedRunsBecomeByteExtentsAndSparseRunsNone) {
  // With 4096-byte clusters, 10 and 2 give 40960 and 8192. The sparse run adds no extent but uses
  // 12288 bytes of the length, so 24586 - 20480 = 4106 bytes remain, at 409600.
  EntryData d = NtfsAttributesData{{non_resident({{1, 10, 2}, {0, 0, 3}, {1, 100, 4}}, 4096 * 6 + 10)}};
  EXPECT_EQ(ntfs_runs_to_extents(4096, d), (std::vector<Extent>{{40960, 8192}, {409600, 4096 + 10}}));
}

TEST(NtfsRunsToExtents, OverflowsEndTheListOrDropTheExtent) {
  EntryData far = NtfsAttributesData{{non_resident({{1, UINT64_MAX / 2, 1}, {1, 5, 1}}, 8192)}};
  // The far run's offset overflows and that extent is dropped, while the next run still gives 5 *
  // 4096 = 20480.
  EXPECT_EQ(ntfs_runs_to_extents(4096, far), (std::vector<Extent>{{20480, 4096}}));
  EntryData long_run = NtfsAttributesData{{non_resident({{1, 5, UINT64_MAX / 2}, {1, 9, 1}}, 8192)}};
  // A run whose length overflows ends the list there, so nothing follows it.
  EXPECT_TRUE(ntfs_runs_to_extents(4096, long_run).empty());
  NtfsAttribute resident;
  resident.content = ResidentContent{{1, 2, 3}};
  EXPECT_TRUE(ntfs_runs_to_extents(4096, NtfsAttributesData{{resident}}).empty());
}

}  // namespace
}  // namespace dm
