#include <gtest/gtest.h>

#include <memory>

#include "engine/fat/fat_volume.hpp"
#include "engine/unread_areas.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

// A FAT32 volume of 8192 sectors: boot sector, its backup six sectors in, and the FAT's first
// entries, as mkfs.fat writes them.
std::vector<uint8_t> fat32_volume() {
  std::vector<uint8_t> b(8192 * 512, 0);
  for (size_t off : {size_t{0}, size_t{3072}}) {
    b[off + 12] = 0x02;  // 512 bytes a sector
    b[off + 13] = 1;
    test::put16(b, off + 14, 32);
    b[off + 16] = 2;
    b[off + 21] = 0xF8;
    test::put32(b, off + 32, 8192);
    test::put32(b, off + 36, 65);
    test::put32(b, off + 44, 2);
    b[off + 510] = 0x55, b[off + 511] = 0xAA;
  }
  test::put32(b, 32 * 512, 0x0FFFFFF8);
  return b;
}

// A boot sector the copy never read is not taken for the volume's, whatever bytes stand there
// (a copy written over an older one keeps that one's bytes), nor is a backup never read.
TEST(BootSectorFallback, UnreadBootSectorsOfACopyAreNotUsed) {
  struct Case {
    const char* what;
    std::vector<Extent> unread;
    bool opens;
    std::vector<Fallback> fallbacks;
  };
  const Case cases[] = {
      {"all read", {}, true, {}},
      {"boot sector unread", {{0, 512}}, true, {Fallback::BackupBootSector}},
      {"boot sector and its backup unread", {{0, 512}, {3072, 512}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = std::make_shared<MemorySource>(fat32_volume());
    auto copy = std::make_shared<MappedImageSource>(image, UnreadAreas(c.unread));
    auto opened = fat::open_fat_volume(WindowSource(copy, 0, copy->length()));
    ASSERT_EQ(opened.has_value(), c.opens);
    if (opened) {
      EXPECT_EQ(opened->fallbacks, c.fallbacks);
    }
  }
}

}  // namespace
}  // namespace dm
