/*
 * Checks the S.M.A.R.T. and NVMe health parsers on pages built in memory, then the queries that
 * fetch those pages through a scripted pass-through. The parser tests build a 512-byte page and
 * compare the report's attributes, temperature, hours and findings. The query tests script each
 * command's reply and check three things: which command bytes went out, what failure reason comes
 * back, and that every opened handle was closed. The last tests check how `smart_for_disk` picks
 * and chains the direct ATA, bridge and NVMe queries for each bus, ending with a regular file and
 * the real kernel pass-through.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "engine/health/ata_pass_through.hpp"
#include "engine/health/ata_smart_data.hpp"
#include "engine/health/nvme_health_log.hpp"
#include "engine/health/smart_attribute_name.hpp"
#include "engine/health/smart_query.hpp"
#include "smart_pages.hpp"
#include "test_support.hpp"

namespace dm {
namespace {

using test::AtaEntry;
using test::ata_data_page;
using test::ata_thresholds_page;
using test::nvme_log_page;
using test::NvmeLog;

// Bit 0 is set, so attributes with these flags count as pre-failure.
constexpr uint16_t kPrefail = 0x0003;
// Bit 0 is clear, so attributes with these flags are advisory and never give a past-threshold
// finding.
constexpr uint16_t kAdvisory = 0x0032;

// Turns each finding into "word:severity:n", adding ":name" only when the finding has a name. For
// example "reallocated:attention:5" or "past-threshold:bad:0:Raw_Read_Error_Rate", so a whole
// report compares as one vector.
std::vector<std::string> words(const SmartReport& r) {
  std::vector<std::string> out;
  for (const auto& f : r.findings)
    out.push_back(std::string(finding_word(f.kind)) + ":" + std::string(severity_word(finding_severity(f))) + ":" +
                  std::to_string(f.n) + (f.name.empty() ? "" : ":" + f.name));
  return out;
}

// A parse failure is recorded as a test failure, and an empty report is returned so the caller's
// expectations still run.
SmartReport ata_report(const std::vector<AtaEntry>& entries, std::optional<std::vector<uint8_t>> thresholds = {}) {
  auto data = ata_data_page(entries);
  std::optional<Bytes> t;
  if (thresholds) t = Bytes(*thresholds);
  auto r = parse_ata_smart(data, t);
  EXPECT_TRUE(r) << "no report";
  return r ? *r : SmartReport{};
}

// A page is rejected if its checksum is wrong, it is shorter than 512 bytes, or it holds no
// attribute.
TEST(AtaSmartData, ChecksumAndEmptyPagesAreInvalid) {
  auto good = ata_data_page({{9, 0x32, 100, 100, 77}});
  auto off_by_one = good;
  // The sealed page sums to 0 modulo 256, so adding 1 to the checksum byte makes it sum to 1.
  off_by_one[511] = static_cast<uint8_t>(off_by_one[511] + 1);  // sums to 1 modulo 256
  // All zeros sum to 0 and pass the checksum, but the page has no attribute, so it must still be
  // rejected.
  std::vector<uint8_t> zeros(512, 0);                              // passes the checksum
  std::vector<uint8_t> short_page(good.begin(), good.begin() + 511);
  // This page is sealed and carries the revision byte but has an empty table.
  auto no_attribute = ata_data_page({});
  EXPECT_TRUE(parse_ata_smart(good, std::nullopt));
  for (const auto& page : {off_by_one, zeros, short_page, no_attribute})
    EXPECT_EQ(parse_ata_smart(page, std::nullopt).error(), SmartUnavailable::Invalid);
  // A longer reply is judged by its first 512 bytes.
  auto longer = good;
  longer.resize(600, 0xAB);
  EXPECT_TRUE(parse_ata_smart(longer, std::nullopt));
}

// The id-0 slot is skipped as empty, and the two real attributes keep their table order. Id 9
// keeps all 48 raw bits, while power-on hours and the reallocated count read only the low 32.
TEST(AtaSmartData, AttributesKeepTableOrderAndAll48RawBits) {
  // Only id 5 gets a threshold (36), so id 9's threshold stays unset.
  auto r = ata_report({{9, kAdvisory, 98, 97, 0x0000'1234'5678'9ABCull}, {0, 0, 0, 0, 0}, {5, kPrefail, 100, 99, (1ull << 32) + 5}},
                      ata_thresholds_page({{5, 36}}));
  ASSERT_EQ(r.attributes.size(), 2u);
  EXPECT_EQ(r.kind, "ata");
  EXPECT_EQ(r.attributes[0], (SmartAttribute{9, "Power_On_Hours", 98, 97, std::nullopt, 0x1234'5678'9ABCull, false}));
  EXPECT_EQ(r.attributes[1], (SmartAttribute{5, "Reallocated_Sector_Ct", 100, 99, 36, (1ull << 32) + 5, true}));
  // 0x1234'5678'9ABC truncated to its low 32 bits is 0x5678'9ABC.
  EXPECT_EQ(r.power_on_hours, 0x5678'9ABCull);  // low 32 bits
  EXPECT_EQ(words(r), std::vector<std::string>{"reallocated:attention:5"});
}

// Any defect in the thresholds page drops every threshold, so no past-threshold finding can come
// from it.
TEST(AtaSmartData, BadThresholdsTablesAreIgnoredWhole) {
  auto thresholds = ata_thresholds_page({{1, 50}});
  auto bad_sum = thresholds;
  // Flipping one bit at byte 100 breaks the checksum while keeping the length.
  bad_sum[100] ^= 1;
  std::vector<uint8_t> zeros(512, 0);
  std::vector<uint8_t> short_table(thresholds.begin(), thresholds.begin() + 300);
  for (const auto& t : {bad_sum, zeros, short_table}) {
    auto r = ata_report({{1, kPrefail, 40, 40, 0}}, t);
    EXPECT_FALSE(r.attributes[0].threshold.has_value());
    EXPECT_TRUE(r.findings.empty());
  }
  EXPECT_EQ(words(ata_report({{1, kPrefail, 40, 40, 0}}, thresholds)),
            std::vector<std::string>{"past-threshold:bad:0:Raw_Read_Error_Rate"});
}

// A finding needs all of these: a pre-failure attribute, a threshold from 1 to 253, a nonzero
// current value, and a current value at or below the threshold. A finding makes the verdict Bad.
TEST(AtaSmartData, PastThresholdRule) {
  struct Case {
    const char* what;
    uint16_t flags;
    uint8_t current, threshold;
    bool finding;
  } cases[] = {
      {"pre-failure at its threshold", kPrefail, 10, 10, true},
      {"pre-failure below its threshold", kPrefail, 1, 10, true},
      {"pre-failure above its threshold", kPrefail, 11, 10, false},
      {"threshold 0 means none", kPrefail, 10, 0, false},
      {"threshold 254 always passes", kPrefail, 10, 254, false},
      {"threshold 255 always passes", kPrefail, 10, 255, false},
      {"threshold 253 still counts", kPrefail, 253, 253, true},
      {"current 0 was never filled in", kPrefail, 0, 10, false},
      {"advisory attribute below its threshold", kAdvisory, 5, 10, false},
  };
  for (const auto& c : cases) {
    // Id 3 uses the same value for current and worst.
    auto r = ata_report({{3, c.flags, c.current, c.current, 0}}, ata_thresholds_page({{3, c.threshold}}));
    EXPECT_EQ(r.findings.size(), c.finding ? 1u : 0u) << c.what;
    EXPECT_EQ(r.verdict, c.finding ? Severity::Bad : Severity::Good) << c.what;
  }
}

// Each case holds one attribute type, and the expected words show the count and its severity. For
// example, 99 reallocated is attention and 100 is bad.
TEST(AtaSmartData, CountFindings) {
  struct Case {
    const char* what;
    std::vector<AtaEntry> entries;
    std::vector<std::string> want;
  } cases[] = {
      {"99 reallocated is attention", {{5, kPrefail, 100, 100, 99}}, {"reallocated:attention:99"}},
      {"100 reallocated is bad", {{5, kPrefail, 100, 100, 100}}, {"reallocated:bad:100"}},
      {"no reallocation", {{5, kPrefail, 100, 100, 0}}, {}},
      {"only the low 32 bits count", {{5, kPrefail, 100, 100, (1ull << 32) + 5}}, {"reallocated:attention:5"}},
      {"pending", {{197, kAdvisory, 100, 100, 8}}, {"pending:bad:8"}},
      {"the larger uncorrectable", {{187, kAdvisory, 100, 100, 3}, {198, kAdvisory, 100, 100, 7}}, {"uncorrectable:bad:7"}},
      {"uncorrectable from 187 alone", {{187, kAdvisory, 100, 100, 4}}, {"uncorrectable:bad:4"}},
      {"cable", {{199, kAdvisory, 200, 200, 12}}, {"cable:attention:12"}},
      {"the first of a repeated id counts", {{197, kAdvisory, 100, 100, 0}, {197, kAdvisory, 100, 100, 9}}, {}},
  };
  // Without a thresholds page, only the count rules can produce findings here.
  for (const auto& c : cases) EXPECT_EQ(words(ata_report(c.entries)), c.want) << c.what;
}

// Wear is 100 minus the current value of 233, or of 231 when 233 is absent. A current value of 0
// means no reading. Temperature is the lowest raw byte of 194, or of 190 when 194 is absent. Here
// 60 °C gives a finding and 59 does not, and 120 is treated as no reading.
TEST(AtaSmartData, WearAndTemperature) {
  struct Case {
    const char* what;
    std::vector<AtaEntry> entries;
    std::optional<int32_t> temperature;
    std::vector<std::string> want;
  } cases[] = {
      {"233 at 5 is 95% worn", {{233, kAdvisory, 5, 5, 0}}, {}, {"worn:attention:95"}},
      {"233 wins over 231 by presence", {{233, kAdvisory, 50, 50, 0}, {231, kAdvisory, 5, 5, 0}}, {}, {}},
      {"231 alone", {{231, kAdvisory, 10, 10, 0}}, {}, {"worn:attention:90"}},
      {"wear at 0 was never filled in", {{233, kAdvisory, 0, 0, 0}}, {}, {}},
      {"194 wins over 190 by presence", {{194, kAdvisory, 100, 100, 0}, {190, kAdvisory, 60, 60, 40}}, std::nullopt, {}},
      {"194 at 60 is hot", {{194, kAdvisory, 40, 40, 60}}, 60, {"hot:attention:60"}},
      {"194 at 120 is no reading", {{194, kAdvisory, 40, 40, 120}}, std::nullopt, {}},
      {"only the lowest raw byte", {{194, kAdvisory, 40, 40, 0x0032'0014'002Dull}}, 45, {}},
      {"190 alone", {{190, kAdvisory, 60, 60, 59}}, 59, {}},
  };
  // Temperature and findings are checked separately, since some cases give a reading without any
  // finding.
  for (const auto& c : cases) {
    auto r = ata_report(c.entries);
    EXPECT_EQ(r.temperature_c, c.temperature) << c.what;
    EXPECT_EQ(words(r), c.want) << c.what;
  }
}

// Bad findings are listed before attention ones, and the verdict is the worst severity present.
// Without ids 9, 194 and 190, the report has no hours and no temperature.
TEST(AtaSmartData, FindingsWorstFirstAndTheVerdict) {
  auto r = ata_report({{194, kAdvisory, 35, 35, 65}, {5, kPrefail, 100, 100, 50}, {197, kAdvisory, 100, 100, 2},
                       {1, kPrefail, 5, 5, 0}},
                      ata_thresholds_page({{1, 6}}));
  // Id 1 at 5 is at or below its threshold of 6, which gives the past-threshold finding.
  EXPECT_EQ(words(r), (std::vector<std::string>{"past-threshold:bad:0:Raw_Read_Error_Rate", "pending:bad:2",
                                                "reallocated:attention:50", "hot:attention:65"}));
  EXPECT_EQ(r.verdict, Severity::Bad);
  EXPECT_EQ(ata_report({{194, kAdvisory, 35, 35, 65}}).verdict, Severity::Attention);
  auto quiet = ata_report({{12, kAdvisory, 100, 100, 3}});
  EXPECT_EQ(quiet.verdict, Severity::Good);
  EXPECT_FALSE(quiet.power_on_hours.has_value());
  EXPECT_FALSE(quiet.temperature_c.has_value());
}

// Every id is looked up, including the unnamed ones.
TEST(AtaSmartData, AttributeNames) {
  // Every id of the table by its own name (173 and 177 share one); every other id is unknown.
  const std::map<int, std::string_view> named = {
      {1, "Raw_Read_Error_Rate"},
      {2, "Throughput_Performance"},
      {3, "Spin_Up_Time"},
      {4, "Start_Stop_Count"},
      {5, "Reallocated_Sector_Ct"},
      {7, "Seek_Error_Rate"},
      {8, "Seek_Time_Performance"},
      {9, "Power_On_Hours"},
      {10, "Spin_Retry_Count"},
      {11, "Calibration_Retry_Count"},
      {12, "Power_Cycle_Count"},
      {171, "Program_Fail_Count"},
      {172, "Erase_Fail_Count"},
      {173, "Wear_Leveling_Count"},
      {177, "Wear_Leveling_Count"},
      {183, "Runtime_Bad_Block"},
      {184, "End-to-End_Error"},
      {187, "Reported_Uncorrect"},
      {188, "Command_Timeout"},
      {189, "High_Fly_Writes"},
      {190, "Airflow_Temperature_Cel"},
      {191, "G-Sense_Error_Rate"},
      {192, "Power-Off_Retract_Count"},
      {193, "Load_Cycle_Count"},
      {194, "Temperature_Celsius"},
      {195, "Hardware_ECC_Recovered"},
      {196, "Reallocated_Event_Count"},
      {197, "Current_Pending_Sector"},
      {198, "Offline_Uncorrectable"},
      {199, "UDMA_CRC_Error_Count"},
      {200, "Multi_Zone_Error_Rate"},
      {231, "SSD_Life_Left"},
      {233, "Media_Wearout_Indicator"},
      {240, "Head_Flying_Hours"},
      {241, "Total_LBAs_Written"},
      {242, "Total_LBAs_Read"},
  };
  // All 256 byte values are checked, so an id outside the map must give "Unknown_Attribute".
  for (int id = 0; id < 256; ++id) {
    auto it = named.find(id);
    EXPECT_EQ(smart_attribute_name(static_cast<uint8_t>(id)), it != named.end() ? it->second : "Unknown_Attribute")
        << id;
  }
}

// Temperature is kelvin minus 273, so the default 310 gives 37 and 333 gives 60. Spare is bad only
// below its threshold, and wear is attention from 90% used. An NVMe report never carries
// attributes.
TEST(NvmeHealthLog, Findings) {
  struct Case {
    const char* what;
    NvmeLog log;
    std::optional<int32_t> temperature;
    std::vector<std::string> want;
  } cases[] = {
      {"a healthy drive", {}, 37, {}},
      {"333 K is 60 C and hot", {.kelvin = 333}, 60, {"hot:attention:60"}},
      {"0 K is no reading", {.kelvin = 0}, std::nullopt, {}},
      {"spare at its threshold", {.spare = 10, .spare_threshold = 10}, 37, {}},
      {"spare below its threshold", {.spare = 9, .spare_threshold = 10}, 37, {"spare-low:bad:9"}},
      {"critical warning", {.critical = 0x04}, 37, {"nvme-critical:bad:4"}},
      {"media errors", {.media_errors = 1ull << 40}, 37, {"media-errors:bad:1099511627776"}},
      {"90% used", {.used = 90}, 37, {"worn:attention:90"}},
      {"89% used", {.used = 89}, 37, {}},
      {"everything at once, worst first",
       {.critical = 1, .kelvin = 350, .spare = 2, .spare_threshold = 5, .used = 100, .media_errors = 3},
       77,
       {"nvme-critical:bad:1", "spare-low:bad:2", "media-errors:bad:3", "worn:attention:100", "hot:attention:77"}},
  };
  for (const auto& c : cases) {
    auto r = parse_nvme_health_log(nvme_log_page(c.log));
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->kind, "nvme");
    EXPECT_EQ(r->temperature_c, c.temperature) << c.what;
    // `nvme_log_page` sets byte 136, the high half of the hours, yet the hours must still read
    // 1234.
    EXPECT_EQ(r->power_on_hours, 1234u) << c.what;  // low 64 bits of the 128-bit count
    EXPECT_TRUE(r->attributes.empty());
    EXPECT_EQ(words(*r), c.want) << c.what;
  }
}

// Both a 512-byte page of zeros and a page one byte short are rejected.
TEST(NvmeHealthLog, ZeroOrShortLogsAreInvalid) {
  EXPECT_EQ(parse_nvme_health_log(std::vector<uint8_t>(512, 0)).error(), SmartUnavailable::Invalid);
  auto page = nvme_log_page({});
  // A valid page cut to 511 bytes shows the length check alone rejects it.
  EXPECT_EQ(parse_nvme_health_log(Bytes(page).first(511)).error(), SmartUnavailable::Invalid);
}

// ---- the commands sent and what their replies mean ----

using test::Answer;
using test::ata_status_reply;
using test::DiskScript;
using test::opener_of;
using test::scsi_status_reply;

// The 16-byte command (0x85) carries the feature at byte 4 and the 12-byte one at byte 3. 0xD0
// asks for the data page, and 0xD1 for the thresholds.
bool is_data_read(const std::vector<uint8_t>& cdb) { return cdb[0] == 0x85 ? cdb[4] == 0xD0 : cdb[3] == 0xD0; }
// Bit 0x20 of byte 2 is the CK_COND flag. It turns 0x0E into 0x2E.
bool has_check_condition(const std::vector<uint8_t>& cdb) { return (cdb[2] & 0x20) != 0; }

// Hours 4000 and one pending sector, so a successful read shows "pending:bad:1".
const std::vector<uint8_t> kData = ata_data_page({{9, kAdvisory, 99, 99, 4000}, {197, kAdvisory, 100, 100, 1}});
// A threshold of 0 is still a present value. A report whose id 9 threshold is 0, not unset, proves
// the thresholds read succeeded.
const std::vector<uint8_t> kThresholds = ata_thresholds_page({{9, 0}});

// The scripted reply carries the page that the command's feature byte asks for.
Answer page_for(const std::vector<uint8_t>& cdb, os::ScsiReply reply) {
  return Answer{reply, is_data_read(cdb) ? kData : kThresholds, 0};
}

// Pins the exact command bytes for both lengths, and shows CK_COND only changes byte 2.
TEST(AtaPassThrough, CommandBytes) {
  EXPECT_EQ(smart_read_cdb(0xD0, 16, false), (std::vector<uint8_t>{0x85, 0x08, 0x0E, 0x00, 0xD0, 0x00, 0x01, 0x00, 0x01,
                                                                   0x00, 0x4F, 0x00, 0xC2, 0xA0, 0xB0, 0x00}));
  EXPECT_EQ(smart_read_cdb(0xD1, 12, false),
            (std::vector<uint8_t>{0xA1, 0x08, 0x0E, 0xD1, 0x01, 0x01, 0x4F, 0xC2, 0xA0, 0xB0, 0x00, 0x00}));
  EXPECT_EQ(smart_read_cdb(0xD0, 16, true)[2], 0x2E);
}

// Each case gives one reply or errno to every command sent by `ata_smart`. It checks the resulting
// report or failure reason, and that every command was 16 bytes with CK_COND.
TEST(AtaPassThrough, DirectRepliesAndTheirMeaning) {
  // Builds a CHECK CONDITION (0x02) reply with 18 bytes of fixed-format sense carrying the given
  // key, codes and ATA status.
  auto fixed_sense = [](uint8_t key, uint8_t asc, uint8_t ascq, uint8_t status) {
    os::ScsiReply r = scsi_status_reply(0x02);
    uint8_t s[18] = {0x70, 0, key, 0x00, status, 0xA0, 0x01, 10, 0, 0, 0, 0, asc, ascq, 0, 0, 0, 0};
    std::copy(std::begin(s), std::end(s), r.sense.begin());
    r.sense_len = sizeof s;
    return r;
  };
  // Builds an 8-byte descriptor-format sense header with no descriptor, so no ATA registers come
  // back.
  auto descriptor_sense = [](uint8_t key, uint8_t asc) {
    os::ScsiReply r = scsi_status_reply(0x02);
    uint8_t s[8] = {0x72, key, asc, 0x00, 0, 0, 0, 0};
    std::copy(std::begin(s), std::end(s), r.sense.begin());
    r.sense_len = sizeof s;
    return r;
  };
  // Status 0 alone would read as success; the transport flag must turn it into an I/O failure.
  os::ScsiReply broken_link = scsi_status_reply(0);
  broken_link.transport_failed = true;
  struct Case {
    const char* what;
    os::ScsiReply reply;
    int err;
    std::optional<SmartUnavailable> want;  // nullopt: a report
  } cases[] = {
      {"ATA status ready", ata_status_reply(0x50), 0, std::nullopt},
      {"ATA status with ERR: S.M.A.R.T. disabled", ata_status_reply(0x51, 0x04), 0, SmartUnavailable::Disabled},
      {"fixed-format registers, ready", fixed_sense(0x01, 0x00, 0x1D, 0x50), 0, std::nullopt},
      {"fixed-format aborted command with ERR", fixed_sense(0x0B, 0x00, 0x00, 0x51), 0, SmartUnavailable::Disabled},
      {"a driver that ignores CK_COND", scsi_status_reply(0), 0, std::nullopt},
      {"a SCSI disk without ATA PASS-THROUGH", descriptor_sense(0x05, 0x20), 0, SmartUnavailable::NotSupported},
      {"fixed-format illegal request", fixed_sense(0x05, 0x20, 0x00, 0), 0, SmartUnavailable::NotSupported},
      {"medium error without registers", descriptor_sense(0x03, 0x11), 0, SmartUnavailable::Io},
      {"busy", scsi_status_reply(0x08), 0, SmartUnavailable::Io},
      {"transport failure", broken_link, 0, SmartUnavailable::Io},
      {"no SCSI layer (ENOTTY)", {}, ENOTTY, SmartUnavailable::NotSupported},
      {"EINVAL from SG_IO", {}, EINVAL, SmartUnavailable::NotSupported},
      {"EOPNOTSUPP", {}, EOPNOTSUPP, SmartUnavailable::NotSupported},
      {"ENOSYS", {}, ENOSYS, SmartUnavailable::NotSupported},
      {"no rights (EPERM)", {}, EPERM, SmartUnavailable::AccessDenied},
      {"no rights (EACCES)", {}, EACCES, SmartUnavailable::AccessDenied},
      {"EIO", {}, EIO, SmartUnavailable::Io},
  };
  for (const auto& c : cases) {
    DiskScript disk;
    // The errno applies to every command, and the page follows the feature byte.
    disk.scsi = [&](const std::vector<uint8_t>& cdb) {
      Answer a = page_for(cdb, c.reply);
      a.err = c.err;
      return a;
    };
    auto r = ata_smart("/dev/sdz", opener_of(disk));
    if (c.want) {
      EXPECT_EQ(r.error(), *c.want) << c.what;
    } else {
      ASSERT_TRUE(r) << c.what;
      EXPECT_EQ(words(*r), std::vector<std::string>{"pending:bad:1"}) << c.what;
      EXPECT_EQ(r->attributes[0].threshold, 0) << c.what;
    }
    // Equal counts show the handle is released on success and on every failure path.
    EXPECT_EQ(disk.opens, disk.closes) << c.what;
    for (const auto& cdb : disk.cdbs) EXPECT_TRUE(cdb.size() == 16 && has_check_condition(cdb)) << c.what;
  }
}

// If the data read succeeds but the thresholds read fails, the query still returns a report, just
// with no thresholds.
TEST(AtaPassThrough, DirectThresholdsFailureLeavesAReportWithoutThresholds) {
  DiskScript disk;
  disk.scsi = [](const std::vector<uint8_t>& cdb) {
    return is_data_read(cdb) ? page_for(cdb, ata_status_reply(0x50)) : Answer{{}, {}, EIO};
  };
  auto r = ata_smart("/dev/sdz", opener_of(disk));
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->attributes[0].threshold.has_value());
}

// EACCES at open maps to AccessDenied and ENOENT to Io, the same way for all three queries.
TEST(AtaPassThrough, OpenFailures) {
  for (auto [err, want] : {std::pair{EACCES, SmartUnavailable::AccessDenied}, std::pair{ENOENT, SmartUnavailable::Io}}) {
    DiskScript disk;
    disk.open_err = err;
    EXPECT_EQ(ata_smart("/dev/sdz", opener_of(disk)).error(), want);
    EXPECT_EQ(sat_smart("/dev/sdz", opener_of(disk)).error(), want);
    EXPECT_EQ(nvme_health("/dev/sdz", opener_of(disk)).error(), want);
  }
}

// The 16-byte data read is refused, so the bridge retries it at 12 bytes. The thresholds read then
// goes out only at 12 bytes, all on one handle.
TEST(SatSmart, SixteenRefusedTwelveAnswers) {
  DiskScript disk;
  disk.scsi = [](const std::vector<uint8_t>& cdb) {
    return page_for(cdb, cdb.size() == 16 ? scsi_status_reply(0x02) : scsi_status_reply(0));
  };
  auto r = sat_smart("/dev/sdz", opener_of(disk));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, "ata");
  EXPECT_EQ(r->attributes[0].threshold, 0);
  // Three commands: the 16-byte data read, the 12-byte data read, and the 12-byte thresholds read.
  ASSERT_EQ(disk.cdbs.size(), 3u);
  EXPECT_EQ(disk.cdbs[0], smart_read_cdb(0xD0, 16, false));
  EXPECT_EQ(disk.cdbs[1], smart_read_cdb(0xD0, 12, false));
  EXPECT_EQ(disk.cdbs[2], smart_read_cdb(0xD1, 12, false));
  EXPECT_EQ(disk.opens, 1);
  EXPECT_EQ(disk.closes, 1);
}

// Every failure of the bridge query is reported as Bridge, whether the commands were refused, had
// no SCSI layer, or returned garbled pages.
TEST(SatSmart, BridgeCases) {
  auto garbled = kData;
  // Flipping a byte inside the attribute table breaks the page checksum.
  garbled[40] ^= 0xFF;
  struct Case {
    const char* what;
    std::function<Answer(const std::vector<uint8_t>&)> scsi;
    bool report;
  } cases[] = {
      {"both lengths refused", [](const std::vector<uint8_t>& cdb) { return page_for(cdb, scsi_status_reply(0x02)); }, false},
      {"no SCSI layer", [](const std::vector<uint8_t>&) { return Answer{{}, {}, ENOTTY}; }, false},
      {"16 gives a bad checksum, 12 good data",
       [&](const std::vector<uint8_t>& cdb) {
         Answer a = page_for(cdb, scsi_status_reply(0));
         // Only the 16-byte data page is garbled, so a good report must come from the 12-byte
         // retry.
         if (cdb.size() == 16 && is_data_read(cdb)) a.page = garbled;
         return a;
       },
       true},
      {"every reply garbled",
       [&](const std::vector<uint8_t>&) { return Answer{scsi_status_reply(0), garbled, 0}; }, false},
  };
  for (const auto& c : cases) {
    DiskScript disk;
    disk.scsi = c.scsi;
    auto r = sat_smart("/dev/sdz", opener_of(disk));
    EXPECT_EQ(r.has_value(), c.report) << c.what;
    if (!c.report) {
      EXPECT_EQ(r.error(), SmartUnavailable::Bridge) << c.what;
    }
    EXPECT_EQ(disk.opens, disk.closes) << c.what;
  }
}

// A negative scripted error stands for an NVMe status and must give Io. An all-zero log is
// Invalid, and the 333 K page must read 60 °C.
TEST(NvmeHealth, Replies) {
  struct Case {
    const char* what;
    int err;
    std::vector<uint8_t> page;
    std::optional<SmartUnavailable> want;
  } cases[] = {
      {"a log", 0, nvme_log_page({.kelvin = 333}), std::nullopt},
      {"not an NVMe device", ENOTTY, {}, SmartUnavailable::NotSupported},
      {"no rights", EACCES, {}, SmartUnavailable::AccessDenied},
      {"the controller refuses", -0x4002, {}, SmartUnavailable::Io},
      {"an empty log", 0, std::vector<uint8_t>(512, 0), SmartUnavailable::Invalid},
  };
  for (const auto& c : cases) {
    DiskScript disk;
    // Every get-log-page call returns this case's error and page.
    disk.nvme = [&] { return std::pair{c.err, c.page}; };
    auto r = nvme_health("/dev/nvme9n1", opener_of(disk));
    if (c.want) {
      EXPECT_EQ(r.error(), *c.want) << c.what;
    } else {
      ASSERT_TRUE(r) << c.what;
      EXPECT_EQ(r->temperature_c, 60);
    }
    EXPECT_EQ(disk.opens, disk.closes) << c.what;
  }
}

// Each block scripts one disk and checks which queries ran, and in what order, for a given bus.
TEST(SmartForDisk, TheBusChoosesTheQuery) {
  auto refuse_all = [](const std::vector<uint8_t>& cdb) { return page_for(cdb, scsi_status_reply(0x02)); };
  auto nvme_ok = [] { return std::pair{0, nvme_log_page({})}; };

  {  // a USB bridge refusing both sizes: "bridge", and the direct path is never tried
    DiskScript disk;
    disk.scsi = refuse_all;
    disk.nvme = nvme_ok;
    EXPECT_EQ(smart_for_disk("/dev/sdb", BusKind::Usb, opener_of(disk)).error(), SmartUnavailable::Bridge);
    for (const auto& cdb : disk.cdbs) EXPECT_FALSE(has_check_condition(cdb));
    EXPECT_EQ(disk.nvme_calls, 0);
  }
  // SD and virtual disks give NotSupported before any handle is opened.
  for (BusKind bus : {BusKind::Sd, BusKind::Virtual}) {  // nothing is sent to the drive
    DiskScript disk;
    EXPECT_EQ(smart_for_disk("/dev/mmcblk0", bus, opener_of(disk)).error(), SmartUnavailable::NotSupported);
    EXPECT_EQ(disk.opens, 0);
  }
  {  // NVMe: the log only
    DiskScript disk;
    disk.nvme = nvme_ok;
    EXPECT_EQ(smart_for_disk("/dev/nvme0n1", BusKind::Nvme, opener_of(disk))->kind, "nvme");
    EXPECT_TRUE(disk.cdbs.empty());
  }
  {  // SATA: the direct report ends the chain
    DiskScript disk;
    disk.scsi = [](const std::vector<uint8_t>& cdb) { return page_for(cdb, ata_status_reply(0x50)); };
    EXPECT_EQ(smart_for_disk("/dev/sda", BusKind::Sata, opener_of(disk))->kind, "ata");
    // A direct success takes exactly two commands, data then thresholds, and stops the chain
    // before the bridge and NVMe.
    EXPECT_EQ(disk.cdbs.size(), 2u);
    EXPECT_EQ(disk.nvme_calls, 0);
  }
  {  // not in the disk list: direct refused, the bridge answers
    DiskScript disk;
    disk.scsi = [](const std::vector<uint8_t>& cdb) {
      // Direct commands (CK_COND) get busy, while bridge commands without CK_COND succeed.
      return page_for(cdb, has_check_condition(cdb) ? scsi_status_reply(0x08) : scsi_status_reply(0));
    };
    EXPECT_EQ(smart_for_disk("/dev/sdc", std::nullopt, opener_of(disk))->kind, "ata");
  }
  {  // not in the disk list: only the NVMe log answers
    DiskScript disk;
    disk.nvme = nvme_ok;
    EXPECT_EQ(smart_for_disk("/dev/disk/by-id/x", std::nullopt, opener_of(disk))->kind, "nvme");
  }
  {  // all fail: the direct attempt's reason, not the bridge's or NVMe's
    DiskScript disk;
    disk.scsi = [](const std::vector<uint8_t>& cdb) {
      return page_for(cdb, has_check_condition(cdb) ? ata_status_reply(0x51) : scsi_status_reply(0x02));
    };
    EXPECT_EQ(smart_for_disk("/dev/sdd", BusKind::Scsi, opener_of(disk)).error(), SmartUnavailable::Disabled);
    EXPECT_EQ(disk.nvme_calls, 1);
    // One handle each for direct, bridge and NVMe, all closed. The Disabled reason from the direct
    // attempt is the one returned.
    EXPECT_EQ(disk.opens, 3);
    EXPECT_EQ(disk.closes, 3);
  }
}

// Runs the real opener, so the reasons below come from the kernel's replies for a regular file and
// for a missing path.
TEST(SmartForDisk, RealPassThroughOnAFileThatIsNoDisk) {
  // The kernel's own answers: a regular file has neither a SCSI nor an NVMe layer.
  test::TempFile file(test::pattern(4096));
  EXPECT_EQ(ata_smart(file.path(), os::open_pass_through).error(), SmartUnavailable::NotSupported);
  EXPECT_EQ(sat_smart(file.path(), os::open_pass_through).error(), SmartUnavailable::Bridge);
  EXPECT_EQ(nvme_health(file.path(), os::open_pass_through).error(), SmartUnavailable::NotSupported);
  EXPECT_EQ(smart_for_disk(file.path(), std::nullopt, os::open_pass_through).error(), SmartUnavailable::NotSupported);
  // Opening a missing path fails, which maps to Io as in the scripted ENOENT case.
  EXPECT_EQ(ata_smart("/dev/no-such-disk-here", os::open_pass_through).error(), SmartUnavailable::Io);
}

}  // namespace
}  // namespace dm
