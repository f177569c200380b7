#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <sstream>

#include "engine/imaging/mapfile.hpp"
#include "engine/imaging/passes.hpp"
#include "imaging_support.hpp"
#include "test_support.hpp"

namespace dm::imaging {
namespace {

using S = BlockStatus;
using test::render;
using namespace std::chrono_literals;

uint8_t byte_at(uint64_t o) { return static_cast<uint8_t>(o * 131 + (o >> 9) + 7); }

struct Read {
  uint64_t pos, len;
  bool ok;
};

// A failing disk in memory: bad ranges fail every read that touches them, flaky ones the
// first few reads, each read costs time on the fake clock, and the disk can vanish.
class FakeDisk final : public Source {
 public:
  explicit FakeDisk(uint64_t len) : len_(len) {}
  uint64_t length() const override { return len_; }
  IoResult<uint64_t> read_at(uint64_t pos, std::span<uint8_t> buf) const override {
    if (pos >= len_ || buf.empty()) return 0;
    uint64_t n = std::min<uint64_t>(buf.size(), len_ - pos);
    reads_++;
    if (on_read) on_read(pos, n);
    if (lost_after >= 0 && reads_ > lost_after) return os_fail(lost_errno);
    bool fail = fail_errno != 0;
    for (const auto& b : bad)
      if (pos < b.offset + b.len && b.offset < pos + n) fail = true;
    for (auto& f : flaky)
      if (pos < f.first.offset + f.first.len && f.first.offset < pos + n && f.second > 0) {
        f.second--;
        fail = true;
      }
    log.push_back(Read{pos, n, !fail});
    if (fail) return os_fail(fail_errno != 0 ? fail_errno : EIO);
    for (uint64_t i = 0; i < n; ++i) buf[i] = byte_at(pos + i);
    return n;
  }

  std::vector<Extent> bad;
  mutable std::vector<std::pair<Extent, int>> flaky;
  int lost_after = -1;
  int lost_errno = ENODEV;
  int fail_errno = 0;
  std::function<void(uint64_t, uint64_t)> on_read;
  mutable std::vector<Read> log;

 private:
  uint64_t len_;
  mutable int64_t reads_ = 0;
};

class FakeImage final : public ImageTarget {
 public:
  explicit FakeImage(uint64_t len, bool keep = true) : data(keep ? len : 0) {}
  IoResult<uint64_t> write_some(uint64_t off, std::span<const uint8_t> bytes) override {
    writes++;
    if (interrupt_next) {
      interrupt_next = false;
      return os_fail(EINTR);
    }
    if (zero_write) return 0;
    if (off + bytes.size() > capacity) return os_fail(ENOSPC);
    uint64_t n = std::min<uint64_t>(bytes.size(), max_piece);
    if (!data.empty()) std::copy_n(bytes.begin(), n, data.begin() + static_cast<ptrdiff_t>(off));
    return n;
  }
  IoStatus flush() override {
    flushes++;
    if (flush_failures > 0) {
      flush_failures--;
      return os_fail(EIO);
    }
    return {};
  }
  std::vector<uint8_t> data;
  uint64_t capacity = UINT64_MAX;
  uint64_t max_piece = UINT64_MAX;
  bool interrupt_next = false;
  bool zero_write = false;
  int flush_failures = 0;
  int writes = 0;
  int flushes = 0;
};

struct FakeTime {
  Instant now{};
  std::vector<std::chrono::nanoseconds> sleeps;
  Clock clock() {
    return [this] { return now; };
  }
  SleepFn sleep() {
    return [this](std::chrono::nanoseconds d) {
      sleeps.push_back(d);
      now += d;
    };
  }
};

// One disk, image, clock and run, as the imaging job would set them up.
struct Rig {
  Rig(uint64_t size, ImagingOptions o = imaging_options(false, 512, {}, CancelFlag{}), bool keep = true)
      : disk(size), image(size, keep), mapfile(dir / "disk.img.map"),
        run(new_map(size), mapfile, disk, [this] { return lost; }, build_job(o).value(), image, time.clock(),
            time.sleep()),
        ctx(make_progress_context(time.now, size, [this](const CopySnapshot& s) { snapshots.push_back(s); })) {}

  // The job's phase order: priority areas, a sweep with skipping, one without, then trimming,
  // scraping and the retry passes.
  RunOutcome all_phases() {
    for (const Extent& a : run.job.areas) {
      uint64_t end = a.len > UINT64_MAX - a.offset ? UINT64_MAX : a.offset + a.len;
      if (auto r = copy_pass(run, a.offset, end, false, ctx); r.stopped()) return r;
    }
    for (bool skip : {true, false}) {
      uint64_t position = 0;
      while (auto b = run.map.next_with_status(position, S::NonTried)) {
        auto r = copy_pass(run, b->start, b->end, skip, ctx);
        if (r.stopped()) return r;
        position = r.pos;
      }
    }
    if (run.job.trim && run.map.bytes_with(S::NonTrimmed) > 0)
      if (auto r = trim_pass(run, ctx); r.stopped()) return r;
    if (run.job.scrape && run.map.bytes_with(S::NonScraped) > 0)
      if (auto r = sector_pass(run, S::NonScraped, ctx); r.stopped()) return r;
    for (uint32_t i = 0; i < run.job.retry_passes && run.map.bytes_with(S::Bad) > 0; ++i)
      if (auto r = sector_pass(run, S::Bad, ctx); r.stopped()) return r;
    return RunOutcome::go();
  }

  bool image_matches_outside_bad() const {
    for (uint64_t i = 0; i < image.data.size(); ++i)
      if (run.map.status_at(i) == S::Finished && image.data[i] != byte_at(i)) return false;
    return true;
  }

  FakeTime time;
  FakeDisk disk;
  FakeImage image;
  dm::test::TempDir dir;
  std::string mapfile;
  bool lost = false;
  ImagingRun run;
  std::vector<CopySnapshot> snapshots;
  ProgressContext ctx;
};

std::vector<uint64_t> read_positions(const FakeDisk& d) {
  std::vector<uint64_t> v;
  for (const auto& r : d.log) v.push_back(r.pos);
  return v;
}

TEST(BuildJob, ChecksAndRoundsTheOptions) {
  struct Case {
    uint64_t sector, copy_block, skip_initial, skip_max;
    bool ok;
    uint64_t want_copy, want_skip, want_max;
  } cases[] = {
      {512, 64 << 10, 64 << 10, 1 << 30, true, 64 << 10, 64 << 10, 1 << 30},
      {4096, 64 << 10, 1 << 20, 1 << 30, true, 64 << 10, 1 << 20, 1 << 30},
      {65536, 1000, 10, 10, true, 65536, 65536, 65536},
      {512, 64 << 20, 1000, 700, true, 16 << 20, 512, 512},
      {4096, 10000, 10000, 3 << 20, true, 8192, 8192, 3 << 20},
      {0, 0, 0, 0, false, 0, 0, 0},
      {128 << 10, 0, 0, 0, false, 0, 0, 0},
      {3000, 0, 0, 0, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ImagingOptions o = imaging_options(false, c.sector, {}, CancelFlag{});
    o.copy_block = c.copy_block;
    o.skip_initial = c.skip_initial;
    o.skip_max = c.skip_max;
    auto j = build_job(o);
    ASSERT_EQ(j.has_value(), c.ok) << c.sector;
    if (!c.ok) {
      EXPECT_EQ(j.error().kind, IoKind::InvalidInput);
      EXPECT_EQ(j.error().message, "sector size must be a power of two up to 64 KiB");
      continue;
    }
    EXPECT_EQ(j->copy_block, c.want_copy) << c.sector;
    EXPECT_EQ(j->skip_initial, c.want_skip) << c.sector;
    EXPECT_EQ(j->skip_max, c.want_max) << c.sector;
  }
  ImagingOptions f = imaging_options(true, 512, {}, CancelFlag{});
  EXPECT_EQ(f.retry_delay, 500ms);
  EXPECT_EQ(f.save_interval, 10s);
  EXPECT_EQ(f.skip_initial, 1u << 20);
  EXPECT_FALSE(f.scrape);
  EXPECT_TRUE(f.trim);
  EXPECT_EQ(f.retry_passes, 0u);
}

TEST(ImagingPasses, AGoodDiskIsCopiedInOneSweepWithNothingLeftToTrim) {
  ImagingOptions o = imaging_options(false, 512, {{0, 4096}, {1000000, 70000}}, CancelFlag{});
  Rig rig(1 << 20, o);
  ASSERT_FALSE(rig.all_phases().stopped());
  EXPECT_EQ(render(rig.run.map), "0:1048576+");
  EXPECT_TRUE(rig.image_matches_outside_bad());
  for (const auto& r : rig.disk.log) {
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.pos / (64 << 10), (r.pos + r.len - 1) / (64 << 10)) << "a copy read crossed a block boundary";
  }
  // The areas first, then the sweep; no byte read twice.
  EXPECT_EQ(rig.disk.log[0].pos, 0u);
  EXPECT_EQ(rig.disk.log[1].pos, 999936u);  // from rounded down to a sector
  uint64_t total = 0;
  for (const auto& r : rig.disk.log) total += r.len;
  EXPECT_EQ(total, 1u << 20);
  EXPECT_EQ(rig.ctx.errors, 0u);
}

TEST(ImagingPasses, SkipsDoubleAfterEachFailureAndFallBackAfterAGoodChunk) {
  const uint64_t K = 64 << 10;
  Rig rig(64 * K);
  rig.disk.bad = {{K, K}, {3 * K, K}, {6 * K, K}};
  auto r = copy_pass(rig.run, 0, 64 * K, true, rig.ctx);
  ASSERT_FALSE(r.stopped());
  EXPECT_EQ(r.pos, 64 * K);
  // 1K fails, jump 64K to 3K which fails, jump 128K to 6K which fails, jump 256K to 11K
  // which reads; the jump is back to 64K after it.
  auto pos = read_positions(rig.disk);
  std::vector<uint64_t> want = {0, K, 3 * K, 6 * K, 11 * K, 12 * K};
  ASSERT_GE(pos.size(), want.size());
  EXPECT_EQ(std::vector<uint64_t>(pos.begin(), pos.begin() + 6), want);
  EXPECT_EQ(rig.run.map.status_at(2 * K), S::NonTried);
  EXPECT_EQ(rig.run.map.status_at(K), S::NonTrimmed);
  EXPECT_EQ(rig.ctx.errors, 3u);
}

TEST(ImagingPasses, JumpsStayOnSectorsAndSaturateAtTheEnd) {
  // A failed chunk that ends off a sector boundary still jumps to a boundary.
  {
    ImagingOptions o = imaging_options(false, 4096, {}, CancelFlag{});
    Rig rig(1 << 20, o);
    rig.disk.bad = {{1000, 10}};
    auto r = copy_pass(rig.run, 0, 3000, true, rig.ctx);
    ASSERT_FALSE(r.stopped());
    EXPECT_EQ(r.pos, 65536u);  // 3000 + 64 KiB, rounded down to 4096
    EXPECT_EQ(rig.run.map.current_pos, 65536u);
  }
  // Near the largest position a jump saturates instead of wrapping to the start.
  {
    const uint64_t size = UINT64_MAX - 511;  // a whole number of sectors below 2^64
    ImagingOptions o = imaging_options(false, 512, {}, CancelFlag{});
    o.skip_initial = 1ull << 62;
    o.skip_max = 1ull << 62;
    Rig rig(size, o, false);
    rig.disk.bad = {{size - (128 << 10), 128 << 10}};
    auto r = copy_pass(rig.run, size - (128 << 10), UINT64_MAX, true, rig.ctx);
    ASSERT_FALSE(r.stopped());
    EXPECT_EQ(rig.disk.log.size(), 1u);
    EXPECT_EQ(r.pos, UINT64_MAX - 511);
    EXPECT_EQ(rig.run.map.current_pos, size);
  }
}

TEST(ImagingPasses, TrimmingNarrowsFromBothEnds) {
  struct Case {
    const char* name;
    uint64_t size;
    std::vector<Extent> bad;
    const char* want;
    std::vector<uint64_t> reads;
  } cases[] = {
      {"good ends, bad middle", 4096, {{512, 3072}}, "0:512+ 512:512- 1024:2048/ 3072:512- 3584:512+",
       {0, 512, 3584, 3072}},
      {"reads well throughout", 2048, {}, "0:2048+", {0, 512, 1024, 1536}},
      {"one bad sector", 2048, {{1024, 512}}, "0:1024+ 1024:512- 1536:512+", {0, 512, 1024, 1536}},
      {"end off a sector boundary", 4000, {{1024, 1024}},
       "0:1024+ 1024:1024- 2048:1952+", {0, 512, 1024, 3584, 3072, 2560, 2048, 1536}},
  };
  for (const auto& c : cases) {
    Rig rig(c.size);
    rig.run.map.set_range(0, c.size, S::NonTrimmed);
    rig.disk.bad = c.bad;
    ASSERT_FALSE(trim_pass(rig.run, rig.ctx).stopped()) << c.name;
    EXPECT_EQ(render(rig.run.map), c.want) << c.name;
    EXPECT_EQ(read_positions(rig.disk), c.reads) << c.name;
    EXPECT_TRUE(rig.image_matches_outside_bad()) << c.name;
  }
  // The first backward read of an unaligned end is shorter than a sector.
  Rig rig(4000);
  rig.run.map.set_range(0, 4000, S::NonTrimmed);
  rig.disk.bad = {{1024, 1024}};
  ASSERT_FALSE(trim_pass(rig.run, rig.ctx).stopped());
  EXPECT_EQ(rig.disk.log[3].len, 4000u % 512);
}

// The trimming pass as first described: every round searches for the first non-trimmed
// block from position 0. Ours goes on from the last block's end; both must agree.
void reference_trim(ImagingMap& map, const FakeDisk& disk, uint64_t s) {
  auto step = [&](uint64_t pos, uint64_t len) {
    std::vector<uint8_t> buf(len);
    bool ok = disk.read_at(pos, buf).has_value();
    map.set_range(pos, len, ok ? S::Finished : S::Bad);
    return ok;
  };
  while (auto b = map.next_with_status(0, S::NonTrimmed)) {
    uint64_t front = b->start, end = b->end;
    while (front < end) {
      uint64_t n = std::min(end - front, s);
      bool ok = step(front, n);
      front += n;
      if (!ok) break;
    }
    uint64_t back = end;
    bool first = true;
    while (back > front) {
      uint64_t st = (first && end % s) ? end % s : s;
      first = false;
      uint64_t start = std::max(back > st ? back - st : 0, front);
      bool ok = step(start, back - start);
      back = start;
      if (!ok) break;
    }
    if (front < back) map.set_range(front, back - front, S::NonScraped);
  }
}

TEST(ImagingPasses, TrimmingGivesTheSameMapAsSearchingFromTheStartEveryRound) {
  std::mt19937_64 rng(11);
  for (int round = 0; round < 40; ++round) {
    uint64_t size = 512 * (16 + rng() % 200) + (rng() % 2 ? rng() % 512 : 0);
    Rig rig(size);
    FakeDisk ref_disk(size);
    ImagingMap ref = new_map(size);
    for (int k = 0; k < 12; ++k) {
      uint64_t pos = rng() % size, len = 1 + rng() % 6000;
      auto st = static_cast<S>(rng() % 5);
      rig.run.map.set_range(pos, len, st);
      ref.set_range(pos, len, st);
    }
    for (int k = 0; k < 6; ++k) rig.disk.bad.push_back({rng() % size, 1 + rng() % 3000});
    ref_disk.bad = rig.disk.bad;
    ASSERT_FALSE(trim_pass(rig.run, rig.ctx).stopped());
    reference_trim(ref, ref_disk, 512);
    EXPECT_EQ(render(rig.run.map), render(ref)) << round;
    EXPECT_EQ(read_positions(rig.disk), read_positions(ref_disk)) << round;
  }
}

TEST(ImagingPasses, FailingDiskEndsWithExactlyTheBadSectors) {
  const uint64_t size = 4 << 20;
  Rig rig(size);
  rig.disk.bad = {{100 * 512, 512}, {(1 << 20) + 4096, 3 * 512}, {2 << 20, 200 * 512}, {size - 512, 512}};
  rig.disk.on_read = [&](uint64_t, uint64_t) { rig.time.now += 1ms; };
  ASSERT_FALSE(rig.all_phases().stopped());
  std::string want = "0:51200+ 51200:512- 51712:1000960+ 1052672:1536- 1054208:1042944+ 2097152:102400- "
                     "2199552:1994240+ 4193792:512-";
  EXPECT_EQ(render(rig.run.map), want);
  EXPECT_TRUE(rig.image_matches_outside_bad());
  // No byte that read well is ever read again.
  ImagingMap seen = new_map(size);
  for (const auto& r : rig.disk.log) {
    for (uint64_t p = r.pos; p < r.pos + r.len;) {
      MapBlock b = seen.block_at(p);
      EXPECT_NE(b.status, S::Finished) << "read again at " << p;
      p = b.pos + b.size;
    }
    if (r.ok) seen.set_range(r.pos, r.len, S::Finished);
  }
  EXPECT_EQ(rig.ctx.errors, static_cast<uint64_t>(std::count_if(rig.disk.log.begin(), rig.disk.log.end(),
                                                                  [](const Read& r) { return !r.ok; })));
  ASSERT_FALSE(rig.snapshots.empty());
  EXPECT_EQ(rig.snapshots.front().finished, 0u);
}

TEST(ImagingPasses, FragileSetPausesAfterFailedReadsAndLeavesScrapingUndone) {
  ImagingOptions o = imaging_options(true, 512, {}, CancelFlag{});
  Rig rig(4 << 20, o);
  rig.disk.bad = {{(2 << 20) + 1024, 2048}};
  ASSERT_FALSE(rig.all_phases().stopped());
  EXPECT_EQ(rig.run.map.bytes_with(S::NonScraped), 1024u);
  EXPECT_EQ(rig.run.map.bytes_with(S::Bad), 1024u);
  EXPECT_EQ(rig.time.sleeps.size(), rig.ctx.errors);
  for (auto d : rig.time.sleeps) EXPECT_EQ(d, 500ms);
  // The fragile jump starts at 1 MiB.
  EXPECT_EQ(rig.disk.log[33].pos, (2 << 20) + (1 << 20) + (64 << 10));
}

TEST(ImagingPasses, RetryPassReadsEveryBadSectorOnceMore) {
  ImagingOptions o = imaging_options(false, 512, {}, CancelFlag{});
  o.retry_passes = 1;
  Rig rig(1 << 20, o);
  rig.disk.bad = {{4096, 512}};
  rig.disk.flaky = {{{8192, 1024}, 3}};
  ASSERT_FALSE(rig.all_phases().stopped());
  EXPECT_EQ(render(rig.run.map), "0:4096+ 4096:512- 4608:1043968+");
}

TEST(ImagingPasses, CancelStopsBeforeTheNextReadAndKeepsTheChunkInHand) {
  Rig rig(1 << 20);
  CancelFlag flag = rig.run.job.cancel;
  rig.disk.on_read = [&](uint64_t pos, uint64_t) {
    if (pos == 3 * (64 << 10)) flag.cancel();
  };
  auto r = rig.all_phases();
  ASSERT_TRUE(r.stopped());
  EXPECT_EQ(r.stop->kind, StopKind::Cancelled);
  EXPECT_EQ(rig.disk.log.size(), 4u);
  EXPECT_EQ(render(rig.run.map), "0:262144+ 262144:786432?");
}

TEST(ImagingPasses, ALostDeviceStopsAtOnceWithoutCountingAnError) {
  struct Case {
    const char* name;
    int err;
    bool liveness_says_lost;
  } cases[] = {
      {"ENODEV", ENODEV, false},
      {"ENXIO", ENXIO, false},
      {"ENOMEDIUM", ENOMEDIUM, false},
      {"EIO and the device is gone", EIO, true},
  };
  for (const auto& c : cases) {
    Rig rig(1 << 20);
    rig.disk.lost_after = 5;
    rig.disk.lost_errno = c.err;
    rig.lost = c.liveness_says_lost;
    auto r = rig.all_phases();
    ASSERT_TRUE(r.stopped()) << c.name;
    EXPECT_EQ(r.stop->kind, StopKind::DeviceLost) << c.name;
    EXPECT_EQ(rig.ctx.errors, 0u) << c.name;
    EXPECT_EQ(render(rig.run.map), "0:327680+ 327680:720896?") << c.name;
  }
  // EIO on a device that is still there is a bad chunk.
  Rig rig(1 << 20);
  rig.disk.lost_after = 5;
  rig.disk.lost_errno = EIO;
  auto r = copy_pass(rig.run, 0, 1 << 20, true, rig.ctx);
  ASSERT_FALSE(r.stopped());
  EXPECT_GT(rig.ctx.errors, 0u);
}

TEST(ImagingPasses, ARequestErrorEndsTheRunAsAnError) {
  Rig rig(1 << 20);
  rig.disk.fail_errno = EINVAL;
  auto r = rig.all_phases();
  ASSERT_TRUE(r.stopped());
  EXPECT_EQ(r.stop->kind, StopKind::IoError);
  EXPECT_EQ(r.stop->error.os_code, EINVAL);
  EXPECT_EQ(rig.ctx.errors, 0u);
  EXPECT_EQ(render(rig.run.map), "0:1048576?");
}

TEST(ImagingPasses, WritesAreRepeatedUntilWholeAndAFullDestinationStops) {
  {
    Rig rig(256 << 10);
    rig.image.max_piece = 1000;
    rig.image.interrupt_next = true;
    ASSERT_FALSE(rig.all_phases().stopped());
    EXPECT_TRUE(rig.image_matches_outside_bad());
    EXPECT_EQ(render(rig.run.map), "0:262144+");
  }
  {
    Rig rig(1 << 20);
    rig.image.capacity = 200 << 10;
    auto r = rig.all_phases();
    ASSERT_TRUE(r.stopped());
    EXPECT_EQ(r.stop->kind, StopKind::DestinationFull);
    EXPECT_EQ(render(rig.run.map), "0:196608+ 196608:851968?");
  }
  {
    Rig rig(1 << 20);
    rig.image.zero_write = true;
    auto r = rig.all_phases();
    ASSERT_TRUE(r.stopped());
    EXPECT_EQ(r.stop->kind, StopKind::IoError);
    EXPECT_EQ(render(rig.run.map), "0:1048576?");
  }
}

TEST(ImagingPasses, ProgressTicksEmitEveryQuarterSecondAndSaveOnTheTimer) {
  Rig rig(8 << 20);
  rig.disk.on_read = [&](uint64_t, uint64_t) { rig.time.now += 100ms; };
  ASSERT_FALSE(rig.all_phases().stopped());
  // 128 reads of 100 ms: a snapshot on the first tick, then every third.
  EXPECT_EQ(rig.snapshots.size(), 43u);
  EXPECT_EQ(rig.snapshots[1].last_good_secs, 0u);
  EXPECT_EQ(rig.snapshots.back().last_good_secs, 12u);
  EXPECT_EQ(rig.ctx.last_snapshot, rig.snapshots.back());
  // 12.8 s of reads with a 30 s interval: no save yet; a save after the interval.
  EXPECT_FALSE(std::filesystem::exists(rig.mapfile));
  rig.time.now += 30s;
  ASSERT_FALSE(progress_tick(rig.run, rig.ctx).stopped());
  auto back = parse_mapfile(dm::test::slurp(rig.mapfile), 8 << 20);
  ASSERT_TRUE(back);
  EXPECT_EQ(render(*back), "0:8388608+");
  EXPECT_EQ(rig.run.last_save, rig.time.now);
  EXPECT_EQ(rig.image.flushes, 1);
}

TEST(ImagingPasses, AFailedSaveStopsThePass) {
  Rig rig(1 << 20);
  rig.run.mapfile = "/nonexistent-folder/x.map";
  rig.time.now += 31s;
  auto r = progress_tick(rig.run, rig.ctx);
  ASSERT_TRUE(r.stopped());
  EXPECT_EQ(r.stop->kind, StopKind::IoError);
}

// Once a flush of the image has failed, the bytes written since the last good flush may
// never reach the disk, even if a later flush reports success: no later mapfile of the run
// may call them finished.
TEST(ImagingPasses, AFailedFlushWithdrawsTheUnflushedAreasFromEveryLaterSave) {
  Rig rig(1 << 20);
  rig.run.map.set_range(0, 1 << 20, S::NonTried);
  ASSERT_FALSE(copy_pass(rig.run, 0, 256 << 10, false, rig.ctx).stopped());
  ASSERT_TRUE(save_mapfile(rig.run));  // [0, 256K) is on the disk
  rig.run.map.set_range(600 << 10, 4096, S::Bad);
  ASSERT_FALSE(copy_pass(rig.run, 256 << 10, 512 << 10, false, rig.ctx).stopped());
  rig.image.flush_failures = 1;
  rig.time.now += 31s;
  auto r = progress_tick(rig.run, rig.ctx);
  ASSERT_TRUE(r.stopped());
  EXPECT_EQ(r.stop->kind, StopKind::IoError);
  // The job's later saves (after the error, and the final one) now flush without error.
  ASSERT_TRUE(save_mapfile(rig.run));
  auto back = parse_mapfile(dm::test::slurp(rig.mapfile), 1 << 20);
  ASSERT_TRUE(back);
  EXPECT_EQ(render(*back), "0:262144+ 262144:352256? 614400:4096- 618496:430080?");
}

}  // namespace
}  // namespace dm::imaging
