#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <regex>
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
  ImagingPhase phase;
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
    log.push_back(Read{pos, n, !fail, map != nullptr ? map->current_phase : ImagingPhase::Copying});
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
  const ImagingMap* map = nullptr;  // tells the phase each read belongs to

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
    if (write_errno != 0) return os_fail(write_errno);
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
  int write_errno = 0;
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
        ctx(make_progress_context(time.now, size, [this](const CopySnapshot& s) { snapshots.push_back(s); })) {
    disk.map = &run.map;
  }

  RunOutcome phases() { return run_phases(run, ctx); }

  // The mapfile as last saved, against the rig's disk.
  std::optional<ImagingMap> saved() const { return parse_mapfile(dm::test::slurp(mapfile), disk.length()); }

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
  ASSERT_FALSE(rig.phases().stopped());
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

// For every byte of [0, size): the index of the last read that covered it, or -1. Fails the
// test when a byte is read twice after it was read well.
std::vector<int64_t> last_reads(const FakeDisk& d, uint64_t size) {
  std::vector<int64_t> last(size, -1);
  for (size_t k = 0; k < d.log.size(); ++k) {
    const Read& r = d.log[k];
    for (uint64_t p = r.pos; p < r.pos + r.len; ++p) {
      if (last[p] >= 0 && d.log[static_cast<size_t>(last[p])].ok) {
        ADD_FAILURE() << "byte " << p << " read again after a good read (read " << k << ")";
        return last;
      }
      last[p] = static_cast<int64_t>(k);
    }
  }
  return last;
}

bool touches(const std::vector<Extent>& bad, uint64_t pos, uint64_t len) {
  for (const auto& b : bad)
    if (pos < b.offset + b.len && b.offset < pos + len) return true;
  return false;
}

// What trimming must do, whatever the order of its reads: every read is at most a sector long
// and lies in a block that was non-trimmed, nothing else is read or changed, no byte is read twice, each
// byte ends with the status its own read earned (finished when it read well, bad when not) or
// non-scraped when never read, and within each block the non-scraped bytes lie between two bad
// reads, the only failed reads the block had.
TEST(ImagingPasses, TrimmingPropertiesHoldOnRandomMaps) {
  std::mt19937_64 rng(11);
  for (int round = 0; round < 60; ++round) {
    const uint64_t s = 512;
    uint64_t size = s * (16 + rng() % 200) + (rng() % 2 ? rng() % s : 0);
    Rig rig(size);
    for (int k = 0; k < 12; ++k) rig.run.map.set_range(rng() % size, 1 + rng() % 6000, static_cast<S>(rng() % 5));
    for (int k = 0; k < 6; ++k) rig.disk.bad.push_back({rng() % size, 1 + rng() % 3000});
    std::vector<S> before(size);
    for (uint64_t p = 0; p < size; ++p) before[p] = rig.run.map.status_at(p);
    std::vector<Extent> blocks;
    rig.run.map.for_each_block([&](const MapBlock& b) {
      if (b.status == S::NonTrimmed) blocks.push_back({b.pos, b.size});
    });

    ASSERT_FALSE(trim_pass(rig.run, rig.ctx).stopped()) << round;
    auto last = last_reads(rig.disk, size);
    uint64_t count[5] = {};
    for (uint64_t p = 0; p < size; ++p) {
      S now = rig.run.map.status_at(p);
      count[static_cast<size_t>(now)]++;
      if (before[p] != S::NonTrimmed) {
        ASSERT_EQ(now, before[p]) << round << " at " << p;
        ASSERT_EQ(last[p], -1) << round << " read outside a non-trimmed block at " << p;
        continue;
      }
      S want = last[p] < 0 ? S::NonScraped : rig.disk.log[static_cast<size_t>(last[p])].ok ? S::Finished : S::Bad;
      ASSERT_EQ(now, want) << round << " at " << p;
      if (now == S::Finished) {
        ASSERT_EQ(rig.image.data[p], byte_at(p)) << round << " image at " << p;
      }
    }
    EXPECT_EQ(count[static_cast<size_t>(S::NonTrimmed)], 0u) << round;
    uint64_t failed = 0;
    for (const Read& r : rig.disk.log) {
      EXPECT_LE(r.len, s) << round << " a read longer than a sector at " << r.pos;
      EXPECT_EQ(r.ok, !touches(rig.disk.bad, r.pos, r.len)) << round;
      failed += r.ok ? 0 : 1;
    }
    EXPECT_EQ(rig.ctx.errors, failed) << round;
    for (const Extent& b : blocks) {
      std::string shape;  // the block's statuses in order, runs squeezed to one letter
      for (uint64_t p = b.offset; p < b.offset + b.len; ++p) {
        char c = status_letter(rig.run.map.status_at(p));
        if (shape.empty() || shape.back() != c) shape += c;
      }
      // Good sectors from the front up to the first failure, good ones from the back down to
      // the next, what lies between waits for scraping.
      static const std::regex narrowed(R"(\+?-(/-)?\+?)");
      bool well = !touches(rig.disk.bad, b.offset, b.len);
      EXPECT_TRUE(well ? shape == "+" : std::regex_match(shape, narrowed)) << round << " " << shape;
    }
  }
}

// The whole run against a model of the disk: every sector holding a bad byte ends bad and
// every other byte finished, no byte that read well is read again, the map's totals are the
// model's, and the image holds the disk's bytes wherever the map says finished.
TEST(ImagingPasses, RandomDisksEndExactlyAsTheirModel) {
  std::mt19937_64 rng(23);
  for (int round = 0; round < 12; ++round) {
    const uint64_t s = rng() % 2 ? 512 : 4096;
    uint64_t size = s * (64 + rng() % 300) + (rng() % 3 == 0 ? rng() % s : 0);
    std::vector<Extent> areas;
    for (int k = 0; k < 2; ++k) areas.push_back({rng() % size / s * s, (1 + rng() % 40) * s});
    ImagingOptions o = imaging_options(false, s, areas, CancelFlag{});
    o.retry_passes = static_cast<uint32_t>(rng() % 3);
    Rig rig(size, o);
    for (int k = 0, n = static_cast<int>(rng() % 8); k < n; ++k)
      rig.disk.bad.push_back({rng() % size, 1 + rng() % (rng() % 2 ? 600 : 90000)});
    ASSERT_FALSE(rig.phases().stopped()) << round;
    EXPECT_EQ(rig.run.map.current_phase, ImagingPhase::Finished) << round;
    uint64_t want_bad = 0;
    for (uint64_t sec = 0; sec < size; sec += s) {
      uint64_t len = std::min(s, size - sec);
      bool bad = touches(rig.disk.bad, sec, len);
      want_bad += bad ? len : 0;
      MapBlock b = rig.run.map.block_at(sec);
      ASSERT_EQ(b.status, bad ? S::Bad : S::Finished) << round << " sector at " << sec;
      ASSERT_GE(b.pos + b.size, sec + len) << round << " sector at " << sec << " split";
    }
    (void)last_reads(rig.disk, size);
    EXPECT_EQ(rig.run.map.bytes_with(S::Bad), want_bad) << round;
    EXPECT_EQ(rig.run.map.bytes_with(S::Finished), size - want_bad) << round;
    EXPECT_TRUE(rig.image_matches_outside_bad()) << round;
    uint64_t failed = 0;
    for (const Read& r : rig.disk.log) failed += r.ok ? 0 : 1;
    EXPECT_EQ(rig.ctx.errors, failed) << round;
  }
}

TEST(ImagingPasses, FailingDiskEndsWithExactlyTheBadSectors) {
  const uint64_t size = 4 << 20;
  Rig rig(size);
  rig.disk.bad = {{100 * 512, 512}, {(1 << 20) + 4096, 3 * 512}, {2 << 20, 200 * 512}, {size - 512, 512}};
  rig.disk.on_read = [&](uint64_t, uint64_t) { rig.time.now += 1ms; };
  ASSERT_FALSE(rig.phases().stopped());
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
  ASSERT_FALSE(rig.phases().stopped());
  EXPECT_EQ(rig.run.map.bytes_with(S::NonScraped), 1024u);
  EXPECT_EQ(rig.run.map.bytes_with(S::Bad), 1024u);
  EXPECT_EQ(rig.time.sleeps.size(), rig.ctx.errors);
  for (auto d : rig.time.sleeps) EXPECT_EQ(d, 500ms);
  // The fragile jump starts at 1 MiB.
  EXPECT_EQ(rig.disk.log[33].pos, (2 << 20) + (1 << 20) + (64 << 10));
}

// A sector that fails three times (the copy read, its trimming read, the first retry) and
// then reads, beside one that never reads: each retry pass reads every bad sector once more,
// and the passes end early once nothing bad is left.
TEST(ImagingPasses, RetryPassesReadEveryBadSectorOnceMore) {
  const uint64_t flaky = 8192, dead = 200 << 10;
  struct Case {
    const char* name;
    uint32_t passes;
    bool with_dead;
    const char* want;
    int flaky_retries, dead_retries;
  } cases[] = {
      {"no retry", 0, false, "0:8192+ 8192:512- 8704:1039872+", 0, 0},
      {"one retry fails again", 1, false, "0:8192+ 8192:512- 8704:1039872+", 1, 0},
      {"the second retry reads it", 2, false, "0:1048576+", 2, 0},
      {"no third pass once nothing is bad", 5, false, "0:1048576+", 2, 0},
      {"a dead sector keeps every pass going", 4, true, "0:204800+ 204800:512- 205312:843264+", 2, 4},
  };
  for (const auto& c : cases) {
    ImagingOptions o = imaging_options(false, 512, {}, CancelFlag{});
    o.retry_passes = c.passes;
    Rig rig(1 << 20, o);
    rig.disk.flaky = {{{flaky, 512}, 3}};
    if (c.with_dead) rig.disk.bad = {{dead, 512}};
    ASSERT_FALSE(rig.phases().stopped()) << c.name;
    EXPECT_EQ(render(rig.run.map), c.want) << c.name;
    EXPECT_EQ(rig.run.map.current_phase, ImagingPhase::Finished) << c.name;
    int at_flaky = 0, at_dead = 0, other = 0;
    for (const Read& r : rig.disk.log) {
      if (r.phase != ImagingPhase::Retrying) continue;
      EXPECT_EQ(r.len, 512u) << c.name;
      if (r.pos == flaky) at_flaky++;
      else if (r.pos == dead) at_dead++;
      else other++;
    }
    EXPECT_EQ(at_flaky, c.flaky_retries) << c.name;
    EXPECT_EQ(at_dead, c.dead_retries) << c.name;
    EXPECT_EQ(other, 0) << c.name;
    // Every phase start saved the mapfile; the last one that ran is in it.
    auto saved = rig.saved();
    ASSERT_TRUE(saved) << c.name;
    EXPECT_EQ(saved->current_phase, c.passes > 0 ? ImagingPhase::Retrying : ImagingPhase::Trimming) << c.name;
  }
}

// A stop in the middle of a later phase: trimming, scraping and retrying each met by a cancel,
// a lost disk, a full destination and a failed write on their first read. The chunk in hand
// keeps its status (a cancel lets it finish), the map and the mapfile saved at the phase's
// start keep the phase, so that a resume goes on from there.
TEST(ImagingPasses, StopsInTheLaterPhasesKeepThePhaseAndTheChunkInHand) {
  const uint64_t x = (128 << 10) + 1024;  // bad sectors at x and x + 2048 in one copy block
  enum class Stop { Cancel, Lost, Full, WriteError };
  struct Where {
    ImagingPhase phase;
    uint64_t first;  // the phase's first read
    S before;
    bool reads_well;
  } wheres[] = {
      {ImagingPhase::Trimming, 128 << 10, S::NonTrimmed, true},
      {ImagingPhase::Scraping, x + 512, S::NonScraped, true},
      {ImagingPhase::Retrying, x, S::Bad, false},
  };
  for (const Where& w : wheres) {
    for (Stop stop : {Stop::Cancel, Stop::Lost, Stop::Full, Stop::WriteError}) {
      std::string name = std::string(phase_name(w.phase)) + " " + std::to_string(static_cast<int>(stop));
      ImagingOptions o = imaging_options(false, 512, {}, CancelFlag{});
      o.retry_passes = 1;
      Rig rig(1 << 20, o);
      rig.disk.bad = {{x, 512}, {x + 2048, 512}};
      CancelFlag flag = rig.run.job.cancel;
      uint64_t errors_before = 0;
      bool fired = false;
      int reads_after = 0;
      rig.disk.on_read = [&](uint64_t pos, uint64_t) {
        if (fired) reads_after++;
        if (fired || rig.run.map.current_phase != w.phase) return;
        fired = true;
        EXPECT_EQ(pos, w.first) << name;
        errors_before = rig.ctx.errors;
        switch (stop) {
          case Stop::Cancel: flag.cancel(); break;
          case Stop::Lost: rig.disk.lost_after = 0; break;
          case Stop::Full:
            rig.disk.bad.clear();  // the read succeeds; its write finds no room
            rig.image.capacity = 0;
            break;
          case Stop::WriteError:
            rig.disk.bad.clear();
            rig.image.write_errno = EIO;
            break;
        }
      };
      auto r = rig.phases();
      ASSERT_TRUE(r.stopped()) << name;
      ASSERT_TRUE(fired) << name;
      StopKind want = stop == Stop::Cancel ? StopKind::Cancelled
                      : stop == Stop::Lost ? StopKind::DeviceLost
                      : stop == Stop::Full ? StopKind::DestinationFull
                                           : StopKind::IoError;
      EXPECT_EQ(r.stop->kind, want) << name;
      if (stop == Stop::WriteError) {
        EXPECT_EQ(r.stop->error.os_code, EIO) << name;
      }
      S after = stop == Stop::Cancel ? (w.reads_well ? S::Finished : S::Bad) : w.before;
      EXPECT_EQ(rig.run.map.status_at(w.first), after) << name;
      EXPECT_EQ(rig.ctx.errors, errors_before + (stop == Stop::Cancel && !w.reads_well ? 1 : 0)) << name;
      EXPECT_EQ(reads_after, 0) << name << ": a read after the stop";
      EXPECT_EQ(rig.run.map.current_phase, w.phase) << name;
      auto saved = rig.saved();
      ASSERT_TRUE(saved) << name;
      EXPECT_EQ(saved->current_phase, w.phase) << name;
      EXPECT_EQ(saved->status_at(w.first), w.before) << name;
    }
  }
}

TEST(ImagingPasses, CancelStopsBeforeTheNextReadAndKeepsTheChunkInHand) {
  Rig rig(1 << 20);
  CancelFlag flag = rig.run.job.cancel;
  rig.disk.on_read = [&](uint64_t pos, uint64_t) {
    if (pos == 3 * (64 << 10)) flag.cancel();
  };
  auto r = rig.phases();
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
    auto r = rig.phases();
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
  auto r = rig.phases();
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
    ASSERT_FALSE(rig.phases().stopped());
    EXPECT_TRUE(rig.image_matches_outside_bad());
    EXPECT_EQ(render(rig.run.map), "0:262144+");
  }
  {
    Rig rig(1 << 20);
    rig.image.capacity = 200 << 10;
    auto r = rig.phases();
    ASSERT_TRUE(r.stopped());
    EXPECT_EQ(r.stop->kind, StopKind::DestinationFull);
    EXPECT_EQ(render(rig.run.map), "0:196608+ 196608:851968?");
  }
  // Every other write failure ends the run as that error; the chunk stays non-tried.
  for (int err : {0, EIO, EROFS, EFBIG, EDQUOT}) {
    Rig rig(1 << 20);
    rig.image.zero_write = err == 0;
    rig.image.write_errno = err;
    auto r = rig.phases();
    ASSERT_TRUE(r.stopped()) << err;
    EXPECT_EQ(r.stop->kind, err == EDQUOT ? StopKind::DestinationFull : StopKind::IoError) << err;
    if (err != 0 && err != EDQUOT) {
      EXPECT_EQ(r.stop->error.os_code, err);
    }
    EXPECT_EQ(render(rig.run.map), "0:1048576?") << err;
  }
}

// Room for the next save is asked before every read and every change of phase, with the map
// as it then is; when it cannot be had the run stops before that read, a full destination
// as such and any other failure as its error, and the map keeps what was read.
TEST(ImagingPasses, RoomForTheMapIsAskedBeforeEveryReadAndPhase) {
  struct Case {
    std::string name;
    int fail_at;  // the ask that fails (0: none)
    int err;
    std::optional<StopKind> stop;
    size_t reads;
    std::string map;
  } cases[] = {
      {"room all along", 0, 0, std::nullopt, 4, "0:262144+"},
      {"no room before the copy starts", 1, ENOSPC, StopKind::DestinationFull, 0, "0:262144?"},
      {"no room before the third read", 4, EDQUOT, StopKind::DestinationFull, 2, "0:131072+ 131072:131072?"},
      {"the reserve fails otherwise", 3, EIO, StopKind::IoError, 1, "0:65536+ 65536:196608?"},
  };
  for (const Case& c : cases) {
    Rig rig(256 << 10);
    int asks = 0;
    std::vector<size_t> blocks;
    rig.run.make_room = [&](const ImagingMap& m) -> IoStatus {
      ++asks;
      blocks.push_back(m.block_count());
      if (asks == c.fail_at) return os_fail(c.err);
      return {};
    };
    auto r = rig.phases();
    EXPECT_EQ(r.stopped(), c.stop.has_value()) << c.name;
    if (c.stop && r.stopped()) {
      EXPECT_EQ(r.stop->kind, *c.stop) << c.name;
    }
    EXPECT_EQ(rig.disk.log.size(), c.reads) << c.name;
    EXPECT_EQ(render(rig.run.map), c.map) << c.name;
    if (c.fail_at == 0) {
      EXPECT_EQ(asks, 5) << "the copying phase's start and each of its four reads";
      EXPECT_EQ(blocks, (std::vector<size_t>{1, 1, 2, 2, 2}));
    }
  }
}

TEST(ImagingPasses, ProgressTicksEmitEveryQuarterSecondAndSaveOnTheTimer) {
  Rig rig(8 << 20);
  rig.disk.on_read = [&](uint64_t, uint64_t) { rig.time.now += 100ms; };
  ASSERT_FALSE(rig.phases().stopped());
  // 128 reads of 100 ms: a snapshot on the first tick, then every third.
  EXPECT_EQ(rig.snapshots.size(), 43u);
  EXPECT_EQ(rig.snapshots[1].last_good_secs, 0u);
  EXPECT_EQ(rig.snapshots.back().last_good_secs, 12u);
  EXPECT_EQ(rig.ctx.last_snapshot, rig.snapshots.back());
  // 12.8 s of reads with a 30 s interval: only the copying phase's start was saved; a save
  // comes after the interval.
  EXPECT_EQ(rig.image.flushes, 1);
  ASSERT_TRUE(rig.saved());
  EXPECT_EQ(render(*rig.saved()), "0:8388608?");
  EXPECT_EQ(rig.saved()->current_phase, ImagingPhase::Copying);
  rig.time.now += 30s;
  ASSERT_FALSE(progress_tick(rig.run, rig.ctx).stopped());
  auto back = parse_mapfile(dm::test::slurp(rig.mapfile), 8 << 20);
  ASSERT_TRUE(back);
  EXPECT_EQ(render(*back), "0:8388608+");
  EXPECT_EQ(rig.run.last_save, rig.time.now);
  EXPECT_EQ(rig.image.flushes, 2);
}

// A mapfile that cannot be saved: at a phase start the run ends as an input/output error (the
// job reports a full disk by the error's code), on the timer a full disk is the outcome
// "destination full" and any other failure an error. No temporary mapfile is left behind,
// and the mapfile saved before stays as it was.
TEST(ImagingPasses, FailedSavesAtAPhaseStartAndOnTheTimer) {
  const uint64_t bad = 100 << 10;
  enum class How { MissingFolder, Full };
  struct Case {
    const char* name;
    How how;
    uint64_t when;  // the read before which the save starts failing; 0: from the start
    bool timer;     // the clock jumps past the save interval then
    StopKind want;
    IoKind kind;
    std::optional<ImagingPhase> saved_phase;  // the mapfile left, if any
  } cases[] = {
      {"first phase start, folder gone", How::MissingFolder, 0, false, StopKind::IoError, IoKind::NotFound, {}},
      {"first phase start, disk full", How::Full, 0, false, StopKind::IoError, IoKind::StorageFull, {}},
      {"trimming's start, disk full", How::Full, 64 << 10, false, StopKind::IoError, IoKind::StorageFull,
       ImagingPhase::Copying},
      {"timer, disk full", How::Full, 5 * (64 << 10), true, StopKind::DestinationFull, IoKind::Other,
       ImagingPhase::Copying},
      {"timer, folder gone", How::MissingFolder, 5 * (64 << 10), true, StopKind::IoError, IoKind::NotFound,
       ImagingPhase::Copying},
  };
  for (const auto& c : cases) {
    Rig rig(1 << 20);
    rig.disk.bad = {{bad, 512}};
    std::string folder = rig.dir / "maps";
    std::filesystem::create_directory(folder);
    rig.run.mapfile = folder + "/disk.img.map";
    std::string tmp = rig.run.mapfile + ".tmp";
    // A full disk: every store from then on fails as a full destination does.
    bool full = false;
    rig.run.store = [&](const ImagingMap& m) -> IoStatus {
      if (full) return std::unexpected(IoError::from_errno(ENOSPC));
      return store_mapfile(m, rig.run.mapfile);
    };
    auto spoil = [&] {
      if (c.how == How::Full) full = true;
      else std::filesystem::rename(folder, folder + "-gone");
    };
    if (c.when == 0) spoil();
    rig.disk.on_read = [&](uint64_t pos, uint64_t) {
      if (pos != c.when || c.when == 0) return;
      spoil();
      if (c.timer) rig.time.now += 31s;
    };
    auto r = rig.phases();
    ASSERT_TRUE(r.stopped()) << c.name;
    EXPECT_EQ(r.stop->kind, c.want) << c.name;
    if (c.want == StopKind::IoError) {
      EXPECT_EQ(r.stop->error.kind, c.kind) << c.name;
    }
    if (c.how == How::Full) {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp))) << c.name << ": temporary left";
      auto text = dm::test::slurp(rig.run.mapfile);
      EXPECT_EQ(!text.empty(), c.saved_phase.has_value()) << c.name;
      if (c.saved_phase) {
        EXPECT_EQ(parse_mapfile(text, 1 << 20)->current_phase, *c.saved_phase) << c.name;
      }
    }
  }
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
