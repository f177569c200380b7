/*
 * Tests the disk health check: a seeded read probe at spread positions, its verdicts and timing,
 * how it merges with S.M.A.R.T., and the whole job on a temporary file. ScriptedSource fakes a
 * disk whose reads advance a fake clock and fail, end or press stop where a per-read script says.
 * probe() connects it to health_report_of through ProbeEnv, so every duration is an exact sum of
 * scripted steps and each progress event is recorded. run_job does the same for run_health_check,
 * with a disk list and a scripted pass-through opener.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "engine/health/health_check.hpp"
#include "engine/health/smart_query.hpp"
#include "smart_pages.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// 1048576 bytes, the size of each probe read on a disk large enough to hold one.
constexpr uint64_t kMiB = 1ull << 20;

// A disk whose reads take scripted time on a fake clock and fail where the script says.
struct ScriptedSource final : Source {
  // The script for one read. A default Step is a successful 10 ms read.
  struct Step {
    nanoseconds took{10ms};
    int err = 0;          // errno of a failed read
    bool ends = false;    // a 0-byte read inside the disk
    bool cancel = false;  // the user presses stop during this read
  };
  uint64_t len = 0;
  std::map<size_t, Step> steps;  // by read number from 0; others take 10 ms and succeed
  // mutable because read_at is const. The fake clock starts at 1 s and only read_at moves it
  // forward.
  mutable nanoseconds now{1s};
  mutable size_t reads = 0;
  // The offset and buffer size of each read, in order, which shows how large the probe made each
  // request.
  mutable std::vector<std::pair<uint64_t, uint64_t>> asked;
  // Set by probe() to its own CancelFlag. It is valid only while that call runs.
  CancelFlag* cancel = nullptr;

  uint64_t length() const override { return len; }
  // The clock advances before the outcome is chosen, so failed and 0-byte reads still cost their
  // scripted time. A successful read returns the smaller of the buffer size and the bytes left on
  // the disk.
  IoResult<uint64_t> read_at(uint64_t offset, std::span<uint8_t> buf) const override {
    Step s = steps.contains(reads) ? steps.at(reads) : Step{};
    ++reads;
    asked.emplace_back(offset, buf.size());
    now += s.took;
    if (s.cancel && cancel) cancel->cancel();
    if (s.err) return os_fail(s.err);
    if (s.ends) return 0;
    return std::min<uint64_t>(buf.size(), len - offset);
  }
};

struct Run {
  HealthReport report;
  std::vector<HealthProgress> events;
};

// Defaults are S.M.A.R.T. NotSupported, a device that is never lost and a fresh, unstopped
// CancelFlag. The cancel flag is taken by value, so src.cancel points into this call's frame.
Run probe(ScriptedSource& src, SmartResult smart = std::unexpected(SmartUnavailable::NotSupported),
          std::function<bool()> lost = [] { return false; }, CancelFlag cancel = {}) {
  Run run;
  src.cancel = &cancel;
  ProbeEnv env;
  env.clock = [&src] { return src.now; };
  env.device_is_lost = std::move(lost);
  env.emit = [&run](const HealthProgress& p) { run.events.push_back(p); };
  run.report = health_report_of(src, smart, cancel, env);
  return run;
}

// At most 64 positions, each a multiple of 4096, from 0 to the last 4096-aligned start that leaves
// a full MiB. 1306624 is 1048576 + 63 * 4096, just enough room for 63 distinct steps after 0; one
// byte less fits only 63 positions in all.
TEST(ProbePositions, SpreadOverTheDisk) {
  EXPECT_TRUE(probe_positions(0).empty());
  EXPECT_EQ(probe_positions(512 * 1024), std::vector<uint64_t>{0});
  EXPECT_EQ(probe_positions(kMiB + 4095), std::vector<uint64_t>{0});
  // (kMiB + 4096 - kMiB) / 4096 * 4096 = 4096, so a second point fits; with 4095 spare bytes the
  // last point rounds down to 0.
  EXPECT_EQ(probe_positions(kMiB + 4096), (std::vector<uint64_t>{0, 4096}));
  EXPECT_EQ(probe_positions(1306624).size(), 64u);
  EXPECT_EQ(probe_positions(1306623).size(), 63u);
  uint64_t tb = 1'000'204'886'016ull;
  auto p = probe_positions(tb);
  ASSERT_EQ(p.size(), 64u);
  EXPECT_EQ(p.front(), 0u);
  EXPECT_EQ(p.back(), (tb - kMiB) / 4096 * 4096);
  for (size_t i = 1; i < p.size(); ++i) {
    EXPECT_EQ(p[i] % 4096, 0u);
    EXPECT_GT(p[i], p[i - 1]);
  }
  auto huge = probe_positions(UINT64_MAX);  // no overflow in span * k
  EXPECT_EQ(huge.back(), (UINT64_MAX - kMiB) / 4096 * 4096);
  // huge[1] shows the span is divided by 63 before being scaled, so span * k is never formed for
  // the largest sizes.
  EXPECT_EQ(huge[1], (UINT64_MAX - kMiB) / 63 / 4096 * 4096);
}

// Every read takes 10 ms and succeeds, so slowest_ms is 10 and the rate is 1 MiB per 10 ms, 100
// MiB/s.
TEST(ReadProbe, HealthyDisk) {
  ScriptedSource src;
  src.len = 1'000'204'886'016ull;
  auto [r, events] = probe(src);
  EXPECT_EQ(r.verdict, "healthy");
  EXPECT_EQ(r.probe, "healthy");
  EXPECT_EQ(r.tried, 64u);
  EXPECT_EQ(r.errors, 0u);
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(r.size, src.len);
  EXPECT_EQ(r.slowest_ms, 10u);
  EXPECT_DOUBLE_EQ(r.bytes_per_sec, 100.0 * kMiB);  // 1 MiB per 10 ms
  ASSERT_EQ(events.size(), 64u);
  EXPECT_EQ(events.front(), (HealthProgress{1, 64}));
  EXPECT_EQ(events.back(), (HealthProgress{64, 64}));
  for (auto [pos, len] : src.asked) EXPECT_EQ(len, kMiB);  // at most 64 MiB read in all
}

// A disk smaller than 1 MiB is read once, from 0, with the buffer cut to the whole disk.
TEST(ReadProbe, SmallDiskOnePoint) {
  ScriptedSource src;
  src.len = 512 * 1024;
  auto [r, events] = probe(src);
  EXPECT_EQ(r.tried, 1u);
  EXPECT_EQ(events, std::vector<HealthProgress>{(HealthProgress{1, 1})});
  EXPECT_EQ(src.asked, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 512 * 1024}}));
}

// tried counts failed reads too. Three errors at reads 0 to 2 stop after the third, while two
// errors at reads 3 and 40 leave all 64 read. ENODEV counts as lost even when liveness says not.
// EIO or a 0-byte read becomes a loss only when liveness says lost, and then the probe stops. A
// 0-byte read on a present disk is not an error. EINTR repeats the same position without counting
// it twice.
TEST(ReadProbe, FailuresLossAndStops) {
  using Step = ScriptedSource::Step;
  struct Case {
    const char* what;
    std::map<size_t, Step> steps;
    bool liveness_says_lost;  // asked only after a failed or 0-byte read
    uint32_t tried, errors;
    bool lost;
    std::string probe;
  } cases[] = {
      {"three plain read errors stop the probe", {{0, {.err = EIO}}, {1, {.err = EIO}}, {2, {.err = EIO}}}, false, 3, 3, false, "failing"},
      {"two bad areas: the rest is still read", {{3, {.err = EIO}}, {40, {.err = EIO}}}, false, 64, 2, false, "failing"},
      {"the device disconnected (ENODEV)", {{1, {.err = ENODEV}}}, false, 2, 1, true, "failing"},
      {"an unplugged disk's EIO is a loss, not a bad area", {{1, {.err = EIO}}}, true, 2, 1, true, "failing"},
      {"a disk that suddenly ends is lost, not read as zeros", {{4, {.ends = true}}}, true, 5, 1, true, "failing"},
      {"a 0-byte read of a disk still there reads as zeros", {{4, {.ends = true}}}, false, 64, 0, false, "healthy"},
      {"an interrupted read is retried", {{2, {.err = EINTR}}}, false, 64, 0, false, "healthy"},
  };
  for (const auto& c : cases) {
    ScriptedSource src;
    // 8 MiB is above 1306624, so every case expects 64 positions.
    src.len = 8 * kMiB;
    src.steps = c.steps;
    int asked = 0;
    auto [r, events] = probe(src, std::unexpected(SmartUnavailable::NotSupported), [&] {
      ++asked;
      return c.liveness_says_lost;
    });
    EXPECT_EQ(r.tried, c.tried) << c.what;
    EXPECT_EQ(r.errors, c.errors) << c.what;
    EXPECT_EQ(r.lost, c.lost) << c.what;
    EXPECT_EQ(r.probe, c.probe) << c.what;
    EXPECT_EQ(r.verdict, c.probe) << c.what;
    // One event per tried read, including the read that stopped the probe, and each event's total
    // stays 64.
    EXPECT_EQ(events.size(), c.tried) << c.what;
    if (!events.empty()) {
      EXPECT_EQ(events.back(), (HealthProgress{c.tried, 64})) << c.what;
    }
  }
}

// A read is slow only above 1.5 s. slowest_ms truncates, so 2999999999 ns gives 2999. A failing
// probe outranks a slow one. A step of -5 s counts as 0 ms, so the other reads' 10 ms remains the
// slowest.
TEST(ReadProbe, SlowReadsAndTiming) {
  using Step = ScriptedSource::Step;
  struct Case {
    const char* what;
    std::map<size_t, Step> steps;
    uint32_t slow;
    uint64_t slowest_ms;
    std::string probe;
  } cases[] = {
      {"1.5 s exactly is not slow", {{7, {.took = 1500ms}}}, 0, 1500, "healthy"},
      {"1.5 s and 1 ns is slow", {{7, {.took = 1500ms + 1ns}}}, 1, 1500, "slow"},
      {"milliseconds are truncated", {{7, {.took = 2999999999ns}}, {9, {.took = 2s}}}, 2, 2999, "slow"},
      {"a slow failed read is both", {{7, {.took = 3s, .err = EIO}}}, 1, 3000, "failing"},
      {"a clock that goes backwards gives 0", {{0, {.took = -5s}}}, 0, 10, "healthy"},
  };
  for (const auto& c : cases) {
    ScriptedSource src;
    src.len = 8 * kMiB;
    src.steps = c.steps;
    auto [r, events] = probe(src);
    EXPECT_EQ(r.slow, c.slow) << c.what;
    EXPECT_EQ(r.slowest_ms, c.slowest_ms) << c.what;
    EXPECT_EQ(r.probe, c.probe) << c.what;
  }
}

// The failed 30 s read is left out: 63 MiB in 63 * 10 ms is still 100 MiB/s. With every read
// taking 0 ns, the rate is 0 and no division by zero time happens.
TEST(ReadProbe, RateCountsOnlySuccessfulReads) {
  ScriptedSource src;
  src.len = 8 * kMiB;
  src.steps = {{0, {.took = 30s, .err = EIO}}};
  auto r = probe(src).report;
  EXPECT_DOUBLE_EQ(r.bytes_per_sec, 100.0 * kMiB);
  src = ScriptedSource{};
  src.len = 8 * kMiB;
  for (size_t i = 0; i < 64; ++i) src.steps[i] = {.took = 0ns};
  EXPECT_EQ(probe(src).report.bytes_per_sec, 0.0);  // too fast to measure
}

// The fifth read (index 4) completes and is counted; no sixth read is made.
TEST(ReadProbe, StoppedPartWay) {
  ScriptedSource src;
  src.len = 8 * kMiB;
  src.steps = {{4, {.cancel = true}}};  // stop pressed during the fifth read
  auto [r, events] = probe(src);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.tried, 5u);
  EXPECT_EQ(events.size(), 5u);
  EXPECT_EQ(events.back(), (HealthProgress{5, 64}));
  EXPECT_EQ(src.reads, 5u);

  // Stop pressed during the S.M.A.R.T. queries: no point is read and no event sent; the report
  // says cancelled so that its "healthy" probe is never taken for a verdict.
  ScriptedSource before;
  before.len = 8 * kMiB;
  CancelFlag stopped;
  stopped.cancel();
  auto [r2, events2] = probe(before, std::unexpected(SmartUnavailable::NotSupported), [] { return false; }, stopped);
  EXPECT_TRUE(r2.cancelled);
  EXPECT_EQ(r2.tried, 0u);
  EXPECT_EQ(r2.probe, "healthy");
  EXPECT_TRUE(events2.empty());
  EXPECT_EQ(before.reads, 0u);

  // A stop during the last read ends nothing: the probe is whole.
  ScriptedSource last;
  last.len = 8 * kMiB;
  // Stop is pressed during read 63, the last one, so nothing is left to skip and the report is not
  // cancelled.
  last.steps = {{63, {.cancel = true}}};
  auto r3 = probe(last).report;
  EXPECT_FALSE(r3.cancelled);
  EXPECT_EQ(r3.tried, 64u);
}

// S.M.A.R.T. "bad" makes the verdict failing even with a clean probe; "attention" leaves it
// healthy; "good" lets a slow probe give "slow". Unavailable S.M.A.R.T. has an empty verdict, so
// the probe alone decides. The 100 and 40 passed to finish_smart_report come back as power-on
// hours and temperature below.
TEST(HealthVerdict, SmartAndProbeTogether) {
  auto report = [](std::vector<SmartFinding> f) {
    return SmartResult(finish_smart_report(kSmartKindAta, std::move(f), 100, 40, {}));
  };
  struct Case {
    const char* what;
    SmartResult smart;
    std::map<size_t, ScriptedSource::Step> steps;
    std::string verdict, probe, smart_verdict;
  } cases[] = {
      {"S.M.A.R.T. bad, clean probe", report({{FindingKind::Pending, 3, {}}}), {}, "failing", "healthy", "bad"},
      {"S.M.A.R.T. attention, clean probe", report({{FindingKind::Hot, 61, {}}}), {}, "healthy", "healthy", "attention"},
      {"S.M.A.R.T. good, slow probe", report({}), {{5, {.took = 2s}}}, "slow", "slow", "good"},
      {"S.M.A.R.T. unavailable, failing probe", std::unexpected(SmartUnavailable::Bridge), {{5, {.err = EIO}}}, "failing",
       "failing", ""},
  };
  for (const auto& c : cases) {
    ScriptedSource src;
    src.len = 8 * kMiB;
    src.steps = c.steps;
    auto r = probe(src, c.smart).report;
    EXPECT_EQ(r.verdict, c.verdict) << c.what;
    EXPECT_EQ(r.probe, c.probe) << c.what;
    EXPECT_EQ(r.smart.verdict, c.smart_verdict) << c.what;
  }
  // An unavailable result keeps only its reason; every other field is empty or unset.
  auto none = health_smart_from(std::unexpected(SmartUnavailable::Bridge));
  EXPECT_EQ(none.unavailable, SmartUnavailable::Bridge);
  EXPECT_TRUE(none.kind.empty() && none.verdict.empty() && none.findings.empty() && none.attributes.empty());
  EXPECT_FALSE(none.power_on_hours || none.temperature_c);
  auto some = health_smart_from(report({{FindingKind::Hot, 61, {}}}));
  EXPECT_FALSE(some.unavailable);
  EXPECT_EQ(some.kind, "ata");
  EXPECT_EQ(some.power_on_hours, 100u);
  EXPECT_EQ(some.temperature_c, 40);
}

// ---- the whole job on a file standing in for a disk ----

DiskRecord disk_at(const std::string& path, BusKind bus) {
  // A record with only a path and a bus, enough for bus_of and the job's lookup.
  DiskRecord d;
  d.path = path;
  d.bus = bus;
  return d;
}

struct Job {
  std::expected<HealthReport, CommandError> result;
  std::vector<HealthProgress> events;
  test::DiskScript disk;
};

// The disk list is captured by value. The opener comes from job.disk, which counts opens and
// records commands; events are appended to job.
void run_job(Job& job, const std::string& path, std::vector<DiskRecord> disks, CancelFlag cancel = {}) {
  HealthCheckEnv env;
  env.list_disks = [disks] { return disks; };
  env.open_pass_through = test::opener_of(job.disk);
  env.emit = [&job](const HealthProgress& p) { job.events.push_back(p); };
  job.result = run_health_check(path, cancel, env);
}

// A path that cannot be opened is device_lost, reported before any pass-through open or event. An
// empty file is refused as invalid, because its size is zero.
TEST(HealthCheck, DeviceThatCannotBeOpened) {
  Job missing;
  run_job(missing, "/dev/no-such-disk-here", {});
  EXPECT_EQ(missing.result.error().code, codes::device_lost);
  EXPECT_TRUE(missing.events.empty());
  EXPECT_EQ(missing.disk.opens, 0);

  test::TempFile empty({});
  Job zero;
  run_job(zero, empty.path(), {});
  EXPECT_EQ(zero.result.error(), (CommandError{codes::invalid, "the device reports a size of zero"}));
  EXPECT_TRUE(zero.events.empty());
}

TEST(HealthCheck, BusLookupIgnoresLetterCase) {
  test::TempFile image(test::pattern(3 * kMiB));
  std::string upper = image.path();
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The upper-cased path still matches. With two entries for one path, the first one (Usb) is
  // returned.
  EXPECT_EQ(bus_of(upper, {disk_at("/dev/sda", BusKind::Sata), disk_at(image.path(), BusKind::Usb),
                           disk_at(image.path(), BusKind::Nvme)}),
            BusKind::Usb);
  // "/dev/sdaa" does not match "/dev/sda": the whole path is compared, not a prefix.
  EXPECT_EQ(bus_of("/dev/sdaa", {disk_at("/dev/sda", BusKind::Sata)}), std::nullopt);

  // A USB disk whose bridge refuses both sizes: "bridge", the direct path never tried.
  Job usb;
  // Every SCSI command gets the same failing status. After two commands the bridge counts as
  // refusing, and the probe still reads all 64 points of the 3 MiB file.
  usb.disk.scsi = [](const std::vector<uint8_t>&) { return test::Answer{test::scsi_status_reply(0x02), {}, 0}; };
  run_job(usb, image.path(), {disk_at(image.path(), BusKind::Usb)});
  ASSERT_TRUE(usb.result);
  EXPECT_EQ(usb.result->smart.unavailable, SmartUnavailable::Bridge);
  EXPECT_EQ(usb.disk.cdbs.size(), 2u);
  EXPECT_EQ(usb.result->tried, 64u);
  EXPECT_EQ(usb.result->verdict, "healthy");
  EXPECT_EQ(usb.result->size, 3 * kMiB);
  EXPECT_EQ(usb.events.size(), 64u);

  // Not in the list: the whole chain, and the direct attempt's reason when all fail.
  Job other;
  // With no bus known, all three openers are tried, including one NVMe call, and the final reason
  // is NotSupported.
  run_job(other, image.path(), {});
  ASSERT_TRUE(other.result);
  EXPECT_EQ(other.result->smart.unavailable, SmartUnavailable::NotSupported);
  EXPECT_EQ(other.disk.opens, 3);
  EXPECT_EQ(other.disk.nvme_calls, 1);
}

TEST(HealthCheck, StopDuringTheSmartQueries) {
  test::TempFile image(test::pattern(2 * kMiB));
  CancelFlag cancel;
  Job job;
  // The NVMe answer is returned even though stop is pressed inside it. Its 340 K is reported as 67
  // °C, while the probe reads no point.
  job.disk.nvme = [&] {
    cancel.cancel();
    return std::pair{0, test::nvme_log_page({.kelvin = 340})};
  };
  run_job(job, image.path(), {disk_at(image.path(), BusKind::Nvme)}, cancel);
  ASSERT_TRUE(job.result);
  EXPECT_EQ(job.result->smart.kind, "nvme");  // the S.M.A.R.T. part is complete
  EXPECT_EQ(job.result->smart.temperature_c, 67);
  EXPECT_TRUE(job.result->cancelled);
  EXPECT_EQ(job.result->tried, 0u);
  EXPECT_TRUE(job.events.empty());
}

}  // namespace
}  // namespace dm
