/*
 * Runs carve_scan over a WindowSource that spans a whole source and checks which signature offsets
 * it reports, how far it says it scanned, what it passes to the progress callback, and how it ends
 * on cancellation or a failed read. Image builds byte images with sample files placed at chosen
 * offsets, Progress records every report, and scan wraps a source, unwraps the result and can take
 * known starts and a cancel flag. The last tests check known_starts, which turns volume listings
 * into absolute start offsets, build_carved_listing, and CarvedVolumeReader.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "carve_fixtures.hpp"
#include "test_support.hpp"
#include "engine/carve/carve_scan.hpp"
#include "engine/carve/carved_listing.hpp"

namespace dm {
namespace {

using test::Bin;

// An image filled with one byte value, so that file signatures occur only where put places them.
// put grows the image when a file runs past its end, so a file placed near the end stays whole,
// and returns the image so calls can be chained.
struct Image {
  std::vector<uint8_t> bytes;
  explicit Image(size_t n, uint8_t filler = 0x11) : bytes(n, filler) {}
  Image& put(size_t at, const std::vector<uint8_t>& f) {
    if (bytes.size() < at + f.size()) bytes.resize(at + f.size(), 0x11);
    std::copy(f.begin(), f.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
    return *this;
  }
};

// Keeps each report as {done, total, found} and fails the test if any report names a stage other
// than "carve". The callback captures this, so the Progress must outlive the scan that uses it.
struct Progress {
  std::vector<std::array<uint64_t, 3>> reports;
  ProgressFn fn() {
    return [this](std::string_view stage, uint64_t done, uint64_t total, uint64_t found) {
      EXPECT_EQ(stage, "carve");
      reports.push_back({done, total, found});
    };
  }
};

// A failed scan fails the test but still returns a default result, so the caller's later checks
// run and report as well.
CarveScanResult scan(std::shared_ptr<const Source> src, std::vector<uint64_t> known = {},
                     CancelFlag cancel = CancelFlag(), Progress* progress = nullptr) {
  WindowSource w(src, 0, src->length());
  auto r = carve_scan(w, known, cancel, progress ? progress->fn() : ProgressFn());
  EXPECT_TRUE(r.has_value());
  return r.value_or(CarveScanResult{});
}

std::shared_ptr<const Source> memory(const Image& img) { return std::make_shared<MemorySource>(img.bytes); }

// Start offsets of the finds, in the order the scan reports them.
std::vector<uint64_t> offsets(const CarveScanResult& r) {
  std::vector<uint64_t> v;
  for (auto& h : r.finds) v.push_back(h.offset);
  return v;
}

// Even with nothing to read, the callback is called once, with zero done, total and found.
TEST(CarveScan, EmptyImageRunsNoBufferAndReportsOnce) {
  Progress p;
  auto r = scan(std::make_shared<MemorySource>(std::vector<uint8_t>{}), {}, CancelFlag(), &p);
  EXPECT_TRUE(r.finds.empty());
  EXPECT_EQ(r.scanned, 0u);
  EXPECT_FALSE(r.cancelled);
  ASSERT_EQ(p.reports.size(), 1u);
  EXPECT_EQ(p.reports[0], (std::array<uint64_t, 3>{0, 0, 0}));
}

// Of the four copies, 8192 + 100 is not a multiple of 512 and 16384 is passed as a known start, so
// only 1024 and 32768 are reported. The last report has done equal to total, the image size, and
// counts those 2 finds.
TEST(CarveScan, OnlySectorBoundariesAndNotKnownStarts) {
  auto png = test::png();
  Image img(64 * 1024);
  img.put(1024, png).put(8192 + 100, png).put(16384, png).put(32768, png);
  Progress p;
  auto r = scan(memory(img), {16384}, CancelFlag(), &p);
  EXPECT_EQ(offsets(r), (std::vector<uint64_t>{1024, 32768}));
  EXPECT_EQ(r.scanned, img.bytes.size());
  EXPECT_EQ(p.reports.back(), (std::array<uint64_t, 3>{img.bytes.size(), img.bytes.size(), 2}));
}

TEST(CarveScan, BackToBackFilesAndOneInsideTheLastBlockOfAnother) {
  // The first copy ends at 675, so the next 512-byte boundary is 1024. The fourth copy starts at
  // 4096 + 675 = 4771, which is not a multiple of 512, so it is not reported.
  auto png = test::png(600);  // 675 bytes: its last block is partly used
  Image img(16 * 1024);
  img.put(0, png).put(1024, png);  // the first sector boundary after the first file's end
  img.put(4096, png).put(4096 + png.size(), png);  // starts inside the previous file's last block
  auto r = scan(memory(img));
  EXPECT_EQ(offsets(r), (std::vector<uint64_t>{0, 1024, 4096}));
}

TEST(CarveScan, AFindAcrossTheBufferEndMovesTheNextBuffer) {
  // The wave file starts 1,024 bytes before the 4 MiB mark and ends 8,996 bytes after it. Rounding
  // its end up to a multiple of 512 gives 9,216 bytes past the mark, so resume is four + 9216 and
  // resume - 512 lies inside the wave file.
  const size_t four = 4u << 20;
  auto wav = test::riff("WAVE", 10000);
  Image img(four + 64 * 1024);
  img.put(four - 1024, wav);  // ends 8,996 bytes into the second buffer
  const size_t resume = (four - 1024 + wav.size() + 511) / 512 * 512;
  img.put(resume, test::png());
  img.put(resume - 512, test::png());  // inside the wave file: never tested
  auto r = scan(memory(img));
  EXPECT_EQ(offsets(r), (std::vector<uint64_t>{four - 1024, resume}));
}

// The image is 1,039 bytes, so "RIFF" at 1024 lies within the last 15 bytes and is not reported.
TEST(CarveScan, TheLastSixteenBytesAreNotTested) {
  Image img(1024 + 15);
  img.put(1024, Bin().raw("RIFF").b);
  EXPECT_TRUE(scan(memory(img)).finds.empty());
}

// A source that sets the cancel flag after a number of reads and counts them.
class CancellingSource final : public Source {
 public:
  // read_at is const, so both counters are mutable atomics. The flag is set on the cancel_after-th
  // read, before that read's data is returned.
  CancellingSource(std::vector<uint8_t> data, CancelFlag flag, int cancel_after)
      : inner_(std::move(data)), flag_(std::move(flag)), left_(cancel_after) {}
  uint64_t length() const override { return inner_.length(); }
  IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const override {
    ++reads;
    if (--left_ == 0) flag_.cancel();
    return inner_.read_at(offset, buf);
  }
  mutable std::atomic<int> reads{0};

 private:
  MemorySource inner_;
  CancelFlag flag_;
  mutable std::atomic<int> left_;
};

// The flag is set before the scan starts, so even the PNG at offset 0 is not found.
TEST(CarveScan, StopBeforeAnyBufferKeepsNothingAndScannedZero) {
  CancelFlag stop;
  stop.cancel();
  Image img(8192);
  img.put(0, test::png());
  auto r = scan(memory(img), {}, stop);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.scanned, 0u);
  EXPECT_TRUE(r.finds.empty());
}

TEST(CarveScan, StopDuringALongSearchOfOneCandidateEndsItSoon) {
  // A ZIP entry whose sizes follow in a descriptor that never comes: its search would read
  // the whole 48 MiB image. Finds made before the stop are kept.
  Image img(48u << 20, 0x20);
  img.put(0, test::png());
  Bin z;
  test::zip_local(z, "a", {}, true);
  img.put(4096, std::vector<uint8_t>(z.b.begin(), z.b.end() - 16));
  CancelFlag stop;
  // The flag is set on the fourth read. Fewer than 8 reads in all shows the scan stopped soon
  // after, not after reading all 48 MiB; the PNG found at 0 before the stop is kept.
  auto src = std::make_shared<CancellingSource>(img.bytes, stop, 4);
  auto r = scan(src, {}, stop);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(offsets(r), (std::vector<uint64_t>{0}));
  EXPECT_EQ(r.scanned, 4096u);  // where the interrupted check began
  EXPECT_LT(src->reads.load(), 8);
}

// Reports a 1 MiB length, so the scan has something to read, but every read fails with EIO.
class FailingSource final : public Source {
 public:
  uint64_t length() const override { return 1 << 20; }
  IoResult<uint64_t> read_at(uint64_t, std::span<uint8_t>) const override { return os_fail(EIO); }
};

// The scan returns an error, not a partial result, and the error keeps the read's OS code.
TEST(CarveScan, AFailedBufferReadEndsTheScanWithItsError) {
  auto src = std::make_shared<FailingSource>();
  WindowSource w(src, 0, src->length());
  auto r = carve_scan(w, {}, CancelFlag(), nullptr);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().os_code, EIO);
}

// Each entry gives the first extent of its data plus its volume's offset: "a" gives 1 MiB + 4096
// and "b" gives 1 MiB + 512, while the empty entry and the resident attribute give nothing. The
// FAT listing is listed twice but each start appears once. The NTFS value 8 MiB + 40960 is cluster
// 10 of the second run times the 4096 given for that volume.
TEST(KnownStarts, FirstExtentOfEveryEntrySortedWithoutRepeats) {
  VolumeListing fat;
  fat.add({"a"}, ExtentsData{{{4096, 100}, {9000, 10}}, 110}, 1, 110, 0);
  fat.add({"empty"}, ExtentsData{{}, 0}, 2, 0, 0);
  fat.add({"b"}, ExtentsData{{{512, 10}}, 10}, 3, 10, 0);
  VolumeListing ntfs;
  NtfsAttribute a;
  a.type_code = kAttrData;
  a.content = NonResidentContent{{{0, 0, 2}, {1, 10, 1}}, 0, 3 * 4096, 3 * 4096, 0};
  ntfs.add({"sparse start"}, NtfsAttributesData{{a}}, 5, 3 * 4096, 0);
  NtfsAttribute resident;
  resident.content = ResidentContent{{1, 2, 3}};
  ntfs.add({"resident"}, NtfsAttributesData{{resident}}, 6, 3, 0);
  std::vector<ListedVolume> vols = {{1 << 20, 0, &fat}, {1 << 20, 0, &fat}, {8 << 20, 4096, &ntfs}};
  EXPECT_EQ(known_starts(vols), (std::vector<uint64_t>{(1 << 20) + 512, (1 << 20) + 4096, (8 << 20) + 40960}));
}

// Each find is {extension, offset, size, flag}. Names use the offset divided by 512, padded to 10
// digits: 1048576 / 512 = 2048 gives f0000002048.jpg and the id 2048, and 5120000000000 / 512 =
// 10000000000 needs 11 digits, so that name is longer. Entries keep the finds' order, folders are
// the root then one per extension in name order, total_bytes is 100 + 50 + 7 = 157, and incomplete
// counts the one find whose last field is 0.
TEST(CarvedListing, FoldersPerExtensionNamesAndCounters) {
  std::vector<CarveHit> finds = {{"jpg", 1048576, 100, 1}, {"docx", 2048, 50, 1}, {"jpg", 5120000000000ull, 7, 0}};
  auto l = build_carved_listing(finds, "Found");
  EXPECT_EQ(l.folders, (std::vector<Path>{{"Found"}, {"Found", "docx"}, {"Found", "jpg"}}));
  ASSERT_EQ(l.entries.size(), 3u);
  EXPECT_EQ(l.entries[0].path(), (Path{"Found", "jpg", "f0000002048.jpg"}));
  EXPECT_EQ(l.entries[2].path(), (Path{"Found", "jpg", "f10000000000.jpg"}));
  EXPECT_EQ(l.entries[0].id, 2048u);
  EXPECT_EQ(l.entries[1].data(), EntryData(ExtentsData{{{2048, 50}}, 50}));
  EXPECT_EQ(l.entries[1].size, 50u);
  EXPECT_EQ(l.total_bytes, 157u);
  EXPECT_EQ(l.incomplete, 1u);
}

// The extent starts at 2560 in a 3,000-byte image, so 440 bytes come from the image and the
// remaining 560 of the 1,000 are zeros.
TEST(CarvedReader, DeliversTheFindWithZerosPastTheImageAndRefusesNtfsData) {
  auto bytes = test::pattern(3000);
  CarvedVolumeReader reader(test::window_of(bytes));
  test::CollectSink sink;
  ASSERT_TRUE(reader.read_entry_data(ExtentsData{{{2560, 1000}}, 1000}, sink));
  std::vector<uint8_t> want(bytes.begin() + 2560, bytes.end());
  want.resize(1000, 0);
  EXPECT_EQ(sink.bytes, want);

  test::CollectSink refused;
  auto r = reader.read_entry_data(NtfsAttributesData{}, refused);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, IoKind::InvalidInput);
  EXPECT_EQ(r.error().text(), "NTFS data in a carved file");
  EXPECT_TRUE(refused.bytes.empty());
}

}  // namespace
}  // namespace dm
