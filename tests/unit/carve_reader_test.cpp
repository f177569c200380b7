#include <gtest/gtest.h>

#include "engine/carve/carve_reader.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

TEST(CarveReader, ReadsAnywhereInTheImageAndNothingPastItOrTooLarge) {
  const auto data = test::pattern(3u << 20);
  MemorySource src(data);
  CarveReader r(src);
  // Near the start, far on (a miss), back again, across a window's end, at the image's end.
  for (uint64_t at : {0ull, 5000ull, (2ull << 20) + 123, 4096ull, (1ull << 20) - 7, (3ull << 20) - 100}) {
    auto b = r.carve_read(at, 100);
    ASSERT_TRUE(b) << at;
    EXPECT_TRUE(std::equal(b->begin(), b->end(), data.begin() + static_cast<ptrdiff_t>(at))) << at;
  }
  auto big = r.carve_read(70000, 65536);
  ASSERT_TRUE(big);
  EXPECT_TRUE(std::equal(big->begin(), big->end(), data.begin() + 70000));
  EXPECT_FALSE(r.carve_read(0, 65537));
  EXPECT_FALSE(r.carve_read((3u << 20) - 99, 100));
  EXPECT_FALSE(r.carve_read(UINT64_MAX - 5, 10));
  r.start_candidate();  // a small first window still serves a read of any allowed size
  auto after = r.carve_read((1u << 20) + 4000, 65536);
  ASSERT_TRUE(after);
  EXPECT_TRUE(std::equal(after->begin(), after->end(), data.begin() + (1 << 20) + 4000));
}

TEST(CarveReader, FindPatternAcrossItsReadsAndWithinItsBounds) {
  std::vector<uint8_t> data(300000, 'x');
  auto put = [&](size_t at) { std::copy_n("%%EOF", 5, data.begin() + static_cast<ptrdiff_t>(at)); };
  put(65536 - 2);  // across the first 64 KiB read
  put(200000);
  MemorySource src(data);
  CarveReader r(src);
  const Bytes eof(reinterpret_cast<const uint8_t*>("%%EOF"), 5);
  EXPECT_EQ(r.find_pattern(0, 300000, eof), 65534u);
  EXPECT_EQ(r.find_pattern(65535, 300000, eof), 200000u);
  EXPECT_EQ(r.find_pattern(65535, 200004, eof), std::nullopt);  // not wholly before `to`
  EXPECT_EQ(r.find_pattern(200001, UINT64_MAX, eof), std::nullopt);
}

TEST(CarveReader, EbmlSizes) {
  MemorySource src(std::vector<uint8_t>{0x81, 0x40, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x02});
  CarveReader r(src);
  EXPECT_EQ(r.read_ebml_size(0), (std::pair<uint64_t, uint64_t>{1, 1}));
  EXPECT_EQ(r.read_ebml_size(1), (std::pair<uint64_t, uint64_t>{2, 2}));
  EXPECT_EQ(r.read_ebml_size(3), (std::pair<uint64_t, uint64_t>{(1ull << 56) - 1, 8}));  // unknown size
  EXPECT_EQ(r.read_ebml_size(11), std::nullopt);  // a zero first byte
  EXPECT_EQ(r.read_ebml_size(12), std::nullopt);  // the rest lies past the image
}

}  // namespace
}  // namespace dm
