/*
 * Exercises the engine's byte sources and the helpers built on them: file, memory and window
 * sources, open_source with its descriptor checks, copy_runs streaming extents into a sink,
 * read_range, and UnreadAreas together with the mapped image that carries them. Across these
 * tests, read_at reports how many bytes exist, and a read at or past a source's end gives a count
 * of zero rather than an error. read_to_vec, copy_runs and read_range always hand back the full
 * length asked for, with zeros filling whatever lies beyond the end. Temporary files and folders
 * come from the test_support helpers and are removed when each test ends.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/os/file.hpp"
#include "engine/source.hpp"
#include "engine/unread_areas.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

using test::pattern;
using test::TempFile;

// Wraps a byte vector as a shared const source, the form WindowSource and MappedImageSource take
// as their base.
std::shared_ptr<const Source> memory(std::vector<uint8_t> v) { return std::make_shared<MemorySource>(std::move(v)); }

TEST(Source, ReadsAtTheEndGiveZeroBytes) {
  TempFile f(pattern(1000));
  auto src = FileSource::open(f.path());
  ASSERT_TRUE(src);
  std::vector<uint8_t> buf(10);
  // Reading at exactly the length (1000) succeeds with a count of 0; it is not an error.
  EXPECT_EQ((*src)->read_at(1000, buf).value(), 0u);
  auto v = (*src)->read_to_vec(1000, 16);
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, std::vector<uint8_t>(16, 0));
  // The read from 990 to 1010 straddles the end at 1000, so the first 10 bytes come from the file
  // and the last 10 are zeros.
  auto tail = (*src)->read_to_vec(990, 20).value();
  auto want = pattern(1000);
  EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 10, want.begin() + 990));
  EXPECT_EQ(std::vector<uint8_t>(tail.begin() + 10, tail.end()), std::vector<uint8_t>(10, 0));
  // A zero-length read succeeds and yields an empty vector.
  EXPECT_TRUE((*src)->read_to_vec(5, 0).value().empty());
}

TEST(Source, WindowPastTheEndOfItsFileReadsZerosAndNeverPastItself) {
  auto data = pattern(100);
  auto file = memory(data);
  WindowSource w(file, 80, 40);  // 20 bytes of file, 20 past its end
  // The window covers file bytes [80, 120), but the file ends at 100. Asking for 60 gives 20 file
  // bytes and then 40 zeros: 20 for the window's own part past the file and 20 beyond the window
  // itself.
  auto v = w.read_to_vec(0, 60).value();
  EXPECT_TRUE(std::equal(v.begin(), v.begin() + 20, data.begin() + 80));
  EXPECT_EQ(std::vector<uint8_t>(v.begin() + 20, v.end()), std::vector<uint8_t>(40, 0));

  // The window [10, 15) lies well inside the file, yet reads stop at its 5 bytes even though the
  // file has more after them.
  WindowSource inner(file, 10, 5);
  std::vector<uint8_t> buf(50, 0xEE);
  EXPECT_EQ(inner.read_at(0, buf).value(), 5u);
  // buf[5] still holds 0xEE, which shows read_at wrote nothing past the count it returned.
  EXPECT_EQ(buf[5], 0xEE);
  EXPECT_EQ(inner.read_at(5, buf).value(), 0u);
}

TEST(Source, DeviceSourceUnalignedReadsReturnExactlyTheBytesAsked) {
  // 1124 is 2 * 512 + 100, so the cases cross sector boundaries and end inside a partial last
  // sector.
  auto data = pattern(1124);
  TempFile f(data);
  auto src = open_source(f.path());
  ASSERT_TRUE(src);
  EXPECT_EQ(src->sector_size(), 512u);
  EXPECT_EQ(src->length(), 1124u);
  struct Case {
    uint64_t pos, len, want;
  } cases[] = {{1000, 100, 100}, {1024, 100, 100}, {1, 1123, 1123}, {1100, 100, 24}, {0, 1124, 1124}, {1124, 5, 0}};
  for (auto c : cases) {
    std::vector<uint8_t> buf(c.len, 0xEE);
    auto n = src->read_at(c.pos, buf);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, c.want) << "at " << c.pos;
    // Only the first *n bytes are compared; the rest of buf is left as it was.
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + static_cast<long>(*n), data.begin() + static_cast<long>(c.pos)));
  }
}

TEST(Source, OpenSourceRefusesEmptyFilesAndFolders) {
  TempFile empty({});
  auto e = open_source(empty.path());
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().kind, IoKind::InvalidInput);
  // The error text is checked exactly, so a change to the wording here changes what users see.
  EXPECT_EQ(e.error().text(), "the device reports a size of zero");
  EXPECT_FALSE(open_source("/tmp"));
  auto missing = open_source("/nonexistent/dm-image");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, IoKind::NotFound);
}

// Only regular files and block devices are ever opened as sources, and at once: a FIFO would
// hang the open for good, and opening some character devices has effects of its own.
TEST(Source, OnlyFilesAndBlockDevicesAreOpened) {
  test::TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null"), dir.path()}) {
    SCOPED_TRACE(path);
    // Both ways of opening, open_source and FileSource::open, must refuse each of these with
    // InvalidInput.
    auto a = open_source(path, true);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().kind, IoKind::InvalidInput);
    auto b = FileSource::open(path);
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error().kind, IoKind::InvalidInput);
  }
  // The descriptor check every way of making a source uses.
  struct Case {
    std::string path;
    int flags;
    bool ok;
  } cases[] = {{"/dev/zero", O_RDONLY, false}, {fifo, O_RDONLY | O_NONBLOCK, false}, {dir.path(), O_RDONLY, false}};
  for (const Case& c : cases) {
    int fd = ::open(c.path.c_str(), c.flags | O_CLOEXEC);
    ASSERT_GE(fd, 0) << c.path;
    EXPECT_EQ(os::check_source_descriptor(fd).has_value(), c.ok) << c.path;
    ::close(fd);
  }
  TempFile file(pattern(1024, 1));
  int fd = ::open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
  // A regular file's descriptor is accepted and reported as FileType::Regular.
  EXPECT_EQ(os::check_source_descriptor(fd).value(), os::FileType::Regular);
  ::close(fd);
}

TEST(CopyRuns, DeliversExactlySizeBytes) {
  auto data = pattern(64);
  auto file = memory(data);
  WindowSource w(file, 0, 64);
  {
    test::CollectSink s;
    std::vector<Extent> ex = {{0, 4}, {10, 6}};  // 10 bytes of extents, size 20
    // The extents {0, 4} and {10, 6} supply 10 bytes, delivered in order; the remaining 10 of size
    // 20 are padded with zeros.
    ASSERT_TRUE(copy_runs(w, ex, 20, s));
    ASSERT_EQ(s.bytes.size(), 20u);
    EXPECT_TRUE(std::equal(s.bytes.begin(), s.bytes.begin() + 4, data.begin()));
    EXPECT_TRUE(std::equal(s.bytes.begin() + 4, s.bytes.begin() + 10, data.begin() + 10));
    EXPECT_EQ(std::vector<uint8_t>(s.bytes.begin() + 10, s.bytes.end()), std::vector<uint8_t>(10, 0));
  }
  {
    test::CollectSink s;
    std::vector<Extent> ex = {{0, 30}, {40, 10}};
    // Size 12 cuts the first 30-byte extent short, and the second extent is never read.
    ASSERT_TRUE(copy_runs(w, ex, 12, s));
    EXPECT_EQ(s.bytes, std::vector<uint8_t>(data.begin(), data.begin() + 12));
  }
  {
    test::CollectSink s;  // an extent past the window's end reads as zeros
    // {60, 8} has only 4 bytes before the window ends at 64. The offset UINT64_MAX - 2 must read
    // as zeros without the end wrapping around, giving 4 real bytes and then 12 zeros.
    std::vector<Extent> ex = {{60, 8}, {UINT64_MAX - 2, 8}};
    ASSERT_TRUE(copy_runs(w, ex, 16, s));
    EXPECT_TRUE(std::equal(s.bytes.begin(), s.bytes.begin() + 4, data.begin() + 60));
    EXPECT_EQ(std::vector<uint8_t>(s.bytes.begin() + 4, s.bytes.end()), std::vector<uint8_t>(12, 0));
  }
}

TEST(CopyRuns, SplitsLargeExtentsIntoEightMiBPiecesAndStopsAtTheFirstSinkError) {
  auto file = memory(std::vector<uint8_t>(20u << 20, 7));
  WindowSource w(file, 0, 20u << 20);
  std::vector<Extent> ex = {{0, 20u << 20}};
  test::CollectSink s;
  ASSERT_TRUE(copy_runs(w, ex, 20u << 20, s));
  // 20 MiB arrives as two 8 MiB pieces followed by a 4 MiB remainder.
  EXPECT_EQ(s.sizes(), (std::vector<size_t>{8u << 20, 8u << 20, 4u << 20}));

  test::CollectSink failing;
  // The sink fails on its second write. copy_runs passes that error back, and only the first piece
  // was kept.
  failing.fail_at = 2;
  auto r = copy_runs(w, ex, 20u << 20, failing);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "sink full");
  EXPECT_EQ(failing.got.size(), 1u);
}

TEST(ReadRange, ClipsToItsWindow) {
  auto data = pattern(100);
  MemorySource m(data);
  // A 10-byte window at file offset 50, read from its offset 5 for 10 bytes, gives file bytes 55
  // to 59 and then 5 zeros past the window's end.
  auto v = read_range(m, 50, 10, 5, 10).value();
  EXPECT_TRUE(std::equal(v.begin(), v.begin() + 5, data.begin() + 55));
  EXPECT_EQ(std::vector<uint8_t>(v.begin() + 5, v.end()), std::vector<uint8_t>(5, 0));
}


// ---- unread areas ----

TEST(UnreadAreas, MergesSortsAndClips) {
  const UnreadAreas a({{4096, 512}, {0, 0}, {1024, 512}, {1536, 100}, {4000, 200}});
  // {0, 0} is dropped. {1024, 512} and {1536, 100} touch, so they merge into {1024, 612}. {4000,
  // 200} and {4096, 512} overlap, so they merge into one area from 4000 to 4608.
  EXPECT_EQ(a.areas(), (std::vector<Extent>{{1024, 612}, {4000, 4608 - 4000}}));
  struct Case {
    const char* name;
    uint64_t offset, len;
    std::vector<Extent> unread;
  };
  // In "across two areas" the range [1500, 4500) is clipped to [1500, 1636) and [4000, 4500).
  // "past the last area" uses UINT64_MAX to check that the length does not overflow.
  const Case cases[] = {
      {"before every area", 0, 1024, {}},
      {"ends where an area starts", 512, 512, {}},
      {"inside one area", 1100, 10, {{1100, 10}}},
      {"across two areas", 1500, 3000, {{1500, 136}, {4000, 500}}},
      {"starts where an area ends", 1636, 100, {}},
      {"past the last area", 5000, UINT64_MAX, {}},
      {"an empty range", 1100, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a.within(c.offset, c.len), c.unread) << c.name;
    EXPECT_EQ(a.touches(c.offset, c.len), !c.unread.empty()) << c.name;
  }
  // The two merged areas lie wholly within [0, 8192), so the count is 612 + 608.
  EXPECT_EQ(a.bytes_within(0, 8192), 612u + 608u);
}

TEST(UnreadAreas, AWindowSeesTheImagesAreasFromItsOwnStart) {
  auto image = std::make_shared<MemorySource>(std::vector<uint8_t>(8192, 0));
  // The image's unread areas are [1024, 2048) and [6000, 6100).
  auto mapped = std::make_shared<MappedImageSource>(image, UnreadAreas({{1024, 1024}, {6000, 100}}));
  const WindowSource window(mapped, 1536, 4096);
  EXPECT_TRUE(window.has_unread());
  // The window covers image bytes [1536, 5632). The first area's tail [1536, 2048) appears as [0,
  // 512) in window terms.
  EXPECT_EQ(window.unread_in(0, 4096), (std::vector<Extent>{{0, 512}}));
  EXPECT_TRUE(window.touches_unread(500, 100));
  EXPECT_FALSE(window.touches_unread(512, 4096));  // 6000 lies past the window's end
  const WindowSource plain(image, 0, 8192);
  // A window over a source without mapped areas reports nothing unread.
  EXPECT_FALSE(plain.touches_unread(0, 8192));
}

}  // namespace
}  // namespace dm
