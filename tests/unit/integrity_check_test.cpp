// Each file's state against the image's map: intact, damaged, partial or unchecked.
#include <gtest/gtest.h>

#include <limits>

#include "app/scan/integrity_check.hpp"
#include "engine/imaging/mapfile.hpp"
#include "engine/ntfs/attribute.hpp"
#include "scan_support.hpp"

namespace dm {
namespace {

using imaging::BlockStatus;
using imaging::ImagingMap;
using test::file_at;
using test::volume_of;

// A 64 KiB image copied except for [20000, 20100) with the given status.
ImagingMap map_with_hole(BlockStatus hole) {
  // The whole image is marked Finished first and the hole is written over it afterwards; in the
  // other order, the Finished range would overwrite the hole.
  ImagingMap m(65536);
  m.set_range(0, 65536, BlockStatus::Finished);
  m.set_range(20000, 100, hole);
  return m;
}

// The data length is given apart from the extents, so a case can cover more bytes than the extents
// hold, or fewer.
test::ListedFile extents(Path p, std::vector<Extent> x, uint64_t len) {
  test::ListedFile e;
  e.path = std::move(p);
  e.size = len;
  e.data = ExtentsData{std::move(x), len};
  return e;
}

TEST(IntegrityCheck, StatesAgainstTheMap) {
  struct Case {
    const char* what;
    test::ListedFile entry;
    uint64_t volume_offset;
    std::optional<ImagingMap> map;
    FileState want;
  };
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  std::vector<Case> cases;
  // 100 bytes from 19900 end at 20000, where the hole starts, so the file is intact; with 101
  // bytes, byte 20000 falls in the hole.
  cases.push_back({"data before the hole", file_at({"a"}, 100, 19900), 0, map_with_hole(BlockStatus::Bad), FileState::Intact});
  cases.push_back({"one byte in a bad block", file_at({"a"}, 101, 19900), 0, map_with_hole(BlockStatus::Bad), FileState::Damaged});
  for (BlockStatus st : {BlockStatus::NonTried, BlockStatus::NonTrimmed, BlockStatus::NonScraped, BlockStatus::Bad})
    cases.push_back({"last byte in a hole of each status", file_at({"a"}, 1, 20099), 0, map_with_hole(st), FileState::Damaged});
  // The volume offset of 20000 is added to the extent at 0, so the file's 10 bytes land in [20000,
  // 20010).
  cases.push_back({"the volume offset moves the data into the hole", file_at({"a"}, 10, 0), 20000,
                   map_with_hole(BlockStatus::Bad), FileState::Damaged});
  cases.push_back({"second extent damaged", extents({"a"}, {{0, 10}, {20050, 10}}, 20), 0,
                   map_with_hole(BlockStatus::NonTried), FileState::Damaged});
  // With a length of 10, only the first extent is read, so the damaged second extent at 20050 does
  // not count.
  cases.push_back({"extent past the length is not checked", extents({"a"}, {{0, 10}, {20050, 10}}, 10), 0,
                   map_with_hole(BlockStatus::NonTried), FileState::Intact});
  // 65436 + 100 = 65536, the map's size; one more byte lies outside the map and counts as damaged.
  cases.push_back({"ends exactly at the map's size", file_at({"a"}, 100, 65436), 0, map_with_hole(BlockStatus::Bad),
                   FileState::Intact});
  cases.push_back({"ends one byte past the map's size", file_at({"a"}, 101, 65436), 0,
                   map_with_hole(BlockStatus::Bad), FileState::Damaged});
  // These sums pass the top of uint64_t; the expected Damaged shows that a wrapped range is not
  // read as a small intact one.
  cases.push_back({"start overflows", file_at({"a"}, 1, max - 5), 10, map_with_hole(BlockStatus::Bad), FileState::Damaged});
  cases.push_back({"end overflows", file_at({"a"}, 10, max - 5), 0, map_with_hole(BlockStatus::Bad), FileState::Damaged});
  cases.push_back({"empty file", file_at({"a"}, 0), 0, map_with_hole(BlockStatus::Bad), FileState::Intact});
  cases.push_back({"no map", file_at({"a"}, 101, 19900), 0, std::nullopt, FileState::Unchecked});
  // The chain holds 4096 of the 5000 bytes; Partial is given with or without a map.
  cases.push_back({"FAT chain shorter than the file", extents({"a"}, {{0, 4096}}, 5000), 0,
                   map_with_hole(BlockStatus::Bad), FileState::Partial});
  cases.push_back({"short chain without a map", extents({"a"}, {{0, 4096}}, 5000), 0, std::nullopt, FileState::Partial});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScanVolume v = volume_of("FAT32", {}, c.volume_offset);
    const VolumeListing l = test::listing_of({c.entry});
    // A missing map is passed as a null pointer.
    EXPECT_EQ(check_entry(v, 0, l.entries[0], c.map ? &*c.map : nullptr), c.want);
  }
}

TEST(IntegrityCheck, NtfsRunsAreCheckedWithTheClusterSizeAndNeverPartial) {
  NtfsAttribute a;
  a.type_code = kAttrData;
  // More data than its one run of 4 clusters holds.
  a.content = NonResidentContent{{DataRun{1, 5, 4}}, 0, 100000, 100000, 0};
  VolumeListing l;
  l.add({"a"}, NtfsAttributesData{{a}}, 0, 100000, 0);
  const ListingEntry& e = l.entries[0];
  ScanVolume v = volume_of("NTFS", {});
  v.cluster_size = 4096;
  // Without a map, the shorter run still gives Unchecked, not Partial.
  EXPECT_EQ(check_entry(v, 0, e, nullptr), FileState::Unchecked);
  ImagingMap m(65536);
  m.set_range(0, 65536, BlockStatus::Finished);
  EXPECT_EQ(check_entry(v, 0, e, &m), FileState::Intact);
  // 5 * 4096 + 4 * 4096 - 1 = 36863, the last byte of clusters 5 to 8.
  m.set_range(5 * 4096 + 4 * 4096 - 1, 1, BlockStatus::Bad);  // the run's last byte
  EXPECT_EQ(check_entry(v, 0, e, &m), FileState::Damaged);
}

TEST(IntegrityCheck, CarvedFileWithoutItsEndIsPartialWhateverTheMap) {
  ScanVolume v = volume_of("carved", {});
  // The flags are indexed by the entry's number within the volume: entry 1 lacks its end, and
  // entry 0 does not.
  v.incomplete = {0, 1};
  ImagingMap m(65536);
  m.set_range(0, 65536, BlockStatus::Finished);
  const VolumeListing l = test::listing_of({file_at({"C", "jpg", "f.jpg"}, 10)});
  EXPECT_EQ(check_entry(v, 1, l.entries[0], &m), FileState::Partial);
  EXPECT_EQ(check_entry(v, 0, l.entries[0], &m), FileState::Intact);
  EXPECT_EQ(check_entry(v, 5, l.entries[0], &m), FileState::Intact);  // past the list: 0
}

TEST(IntegrityCheck, MapfileTextGivesTheStates) {
  // The map as the analysis reads it: a ddrescue mapfile's text against the image's length.
  const std::string text = "# Mapfile\n0x0 +\n0x0 0x4000 +\n0x4000 0x200 -\n0x4200 0xBE00 ?\n";
  auto map = imaging::parse_mapfile(text, 0x10000);
  ASSERT_TRUE(map);
  // "ok" fills the finished block exactly, "bad" at 0x4100 lies inside the bad block, and
  // "untried" at 0x8000 lies in the non-tried block; the image bytes are all zero.
  auto b = test::build_scan({volume_of("FAT32", {file_at({"ok"}, 0x4000, 0), file_at({"bad"}, 0x10, 0x4100),
                                                 file_at({"untried"}, 0x10, 0x8000)}, 0, 0x10000)},
                            std::move(map), std::vector<uint8_t>(0x10000));
  std::vector<FileState> states;
  for (const ScanFile& f : b.scan->files) states.push_back(f.state);
  // The states are compared in the order the files were listed.
  EXPECT_EQ(states, (std::vector<FileState>{FileState::Intact, FileState::Damaged, FileState::Damaged}));
}

}  // namespace
}  // namespace dm
