// The exact texts the page receives: every reply and event payload of the disk, health and copy
// commands, and the rules every text keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/command/copy_values.hpp"
#include "app/command/disk_values.hpp"
#include "app/command/health_values.hpp"
#include "app/command/wire.hpp"
#include "app/command_error_json.hpp"

namespace dm::command {
namespace {

// The largest uint64_t checks that 64-bit integers are written digit for digit rather than passed
// through a double.
constexpr uint64_t kMaxU64 = std::numeric_limits<uint64_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Infinity and NaN have no JSON form, and every case below that uses them expects the text null.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Wire, TextRules) {
  const std::pair<Json, const char*> cases[] = {
      {Json(kMaxU64), "18446744073709551615"},
      {Json(uint64_t{9007199254740993}), "9007199254740993"},  // 2^53 + 1, beyond a double
      {Json(int64_t{-40}), "-40"},
      {Json(0.1), "0.1"},
      {Json(100.0), "100"},
      {Json(1.5e300), "1.5e+300"},
      {Json(5e-324), "5e-324"},
      {Json(2.0 / 3.0), "0.6666666666666666"},
      {Json(kInf), "null"},
      {Json(-kInf), "null"},
      {Json(kNaN), "null"},
      {Json(true), "true"},
      {Json(nullptr), "null"},
      {Json::array(), "[]"},
      {Json::object(), "{}"},
      {Json("say \"hi\" C:\\dir"), R"("say \"hi\" C:\\dir")"},
      {Json(std::string("\b\t\n\f\r\x01\x1f\x7f/", 9)), R"("\b\t\n\f\r\u0001\u001f)" "\x7f" R"(/")"},
      {Json(std::string("\0x", 2)), R"("\u0000x")"},
      {Json("Fotos año 2019 – 写真 🙂"), "\"Fotos año 2019 – 写真 🙂\""},
      // Invalid UTF-8 never reaches the page: each stray byte becomes U+FFFD.
      {Json("a\xff" "b\xc3"), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\""},
      {Json("\xed\xa0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
      {Json("\xc0\xaf"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // an overlong '/'
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(wire_text(value), want) << value.dump();
  // The keys are expected in the order they were inserted, z before a, not sorted. An invalid byte
  // in a key is replaced with U+FFFD just as it is in a value.
  Json keys = Json::object();
  keys["z"] = 1;
  keys["a"] = Json::array({1, "x", nullptr});
  keys["bad\xfe"] = 2;
  EXPECT_EQ(wire_text(keys), "{\"z\":1,\"a\":[1,\"x\",null],\"bad\xEF\xBF\xBD\":2}");
  // Every finite double reads back as itself.
  for (double d : {0.1, 1.0 / 3.0, 123456789.123, 1e-7, 6.02214076e23, -2.5}) {
    // Parsing the text with stod must give back the same double, so 1.0 / 3.0 has to be written
    // with all the digits it needs, not rounded for display.
    EXPECT_EQ(std::stod(wire_text(Json(d))), d);
  }
}

TEST(Wire, ErrorObject) {
  // The detail field stays present as an empty string instead of being dropped, and ENOENT becomes
  // device-lost, with the system text and error number 2.
  EXPECT_EQ(wire_text(error_to_value(CommandError{codes::no_scan, ""})), R"({"code":"no-scan","detail":""})");
  EXPECT_EQ(wire_text(error_to_value(error_from_io(IoError::from_errno(ENOENT)))),
            R"x({"code":"device-lost","detail":"No such file or directory (os error 2)"})x");
}

TEST(Wire, DiskEntries) {
  // An empty serial is written as "", empty letter and filesystem lists as [], and an absent used
  // value as null. The quote, backslash and byte 0x01 in the name are escaped, while the accented
  // letters pass through.
  DiskEntry bare{"/dev/sdb", "Odd \"Disk\" \\ \x01 Ünïcode", kMaxU64, "usb", true, false, "", {}, {}, std::nullopt};
  EXPECT_EQ(wire_text(disk_entry_value(bare)),
            R"({"path":"/dev/sdb","name":"Odd \"Disk\" \\ \u0001 Ünïcode","size":18446744073709551615,"bus":"usb",)"
            R"("removable":true,"system":false,"serial":"","letters":[],"fs":[],"used":null})");
  DiskEntry mounted{"/dev/nvme0n1", "Samsung SSD", 512110190592, "nvme", false, true, "S4EV",
                    {"/", "/home"}, {"ext4", "btrfs"}, 100000000000};
  EXPECT_EQ(wire_text(disk_entry_value(mounted)),
            R"({"path":"/dev/nvme0n1","name":"Samsung SSD","size":512110190592,"bus":"nvme","removable":false,)"
            R"("system":true,"serial":"S4EV","letters":["/","/home"],"fs":["ext4","btrfs"],"used":100000000000})");
  TargetEntry t{"/media/u/USB STICK", "USB STICK", "vfat", 32010928128, 1024, true, false, "/media/u/USB STICK", false};
  EXPECT_EQ(wire_text(target_value(t)),
            R"({"root":"/media/u/USB STICK","label":"USB STICK","fs":"vfat","total":32010928128,"free":1024,)"
            R"("removable":true,"on_source":false,"folder":"/media/u/USB STICK","writable":false})");
}

TEST(Wire, HealthReportWithoutSmart) {
  HealthReport r;
  r.verdict = "slow";
  r.probe = "slow";
  r.tried = 64;
  r.errors = 0;
  r.slow = 2;
  // An infinite rate is written as null. With SMART unavailable through a bridge, the smart object
  // still carries every field: empty kind and verdict, null hours and temperature, and empty
  // arrays.
  r.bytes_per_sec = kInf;
  r.slowest_ms = 1800;
  r.size = kMaxU64;
  r.smart.unavailable = SmartUnavailable::Bridge;
  EXPECT_EQ(wire_text(health_report_value(r)),
            R"({"verdict":"slow","probe":"slow","tried":64,"errors":0,"slow":2,"lost":false,"cancelled":false,)"
            R"("bytes_per_sec":null,"slowest_ms":1800,"size":18446744073709551615,)"
            R"("smart":{"unavailable":"bridge","kind":"","verdict":"","power_on_hours":null,"temperature_c":null,)"
            R"("findings":[],"attributes":[]}})");
  EXPECT_EQ(wire_text(health_progress_value(HealthProgress{3, 64})), R"({"done":3,"total":64})");
}

TEST(Wire, HealthReportWithAtaRecords) {
  HealthReport r;
  r.verdict = "failing";
  r.probe = "healthy";
  r.tried = 64;
  r.lost = false;
  r.cancelled = true;
  r.bytes_per_sec = 104857600.5;
  r.slowest_ms = 12;
  r.size = 1000204886016;
  r.smart.kind = "ata";
  r.smart.verdict = "bad";
  r.smart.power_on_hours = 43210;
  r.smart.temperature_c = -5;
  // Only the kind is given here, yet the text expects severity attention for Reallocated and bad
  // for PastThreshold, so the severity is derived from the kind.
  r.smart.findings = {SmartFinding{FindingKind::Reallocated, 24, ""},
                      SmartFinding{FindingKind::PastThreshold, 0, "Spin_Up_Time"}};
  r.smart.attributes = {SmartAttribute{5, "Reallocated_Sector_Ct", 100, 100, 36, 24, true},
                        SmartAttribute{194, "Temperature_Celsius", 255, 1, std::nullopt, 0xFFFFFFFFFFFF, false}};
  const char* want =
      R"({"verdict":"failing","probe":"healthy","tried":64,"errors":0,"slow":0,"lost":false,"cancelled":true,)"
      R"("bytes_per_sec":104857600.5,"slowest_ms":12,"size":1000204886016,)"
      R"("smart":{"unavailable":null,"kind":"ata","verdict":"bad","power_on_hours":43210,"temperature_c":-5,)"
      R"("findings":[{"code":"reallocated","severity":"attention","n":24,"name":""},)"
      R"({"code":"past-threshold","severity":"bad","n":0,"name":"Spin_Up_Time"}],)"
      R"("attributes":[{"id":5,"name":"Reallocated_Sector_Ct","current":100,"worst":100,"threshold":36,"raw":24},)"
      R"({"id":194,"name":"Temperature_Celsius","current":255,"worst":1,"threshold":null,"raw":281474976710655}]}})";
  EXPECT_EQ(wire_text(health_report_value(r)), want);
}

TEST(Wire, CopyReplies) {
  imaging::CopySnapshot s;
  s.phase = "scraping";
  s.size = kMaxU64;
  s.finished = 1;
  s.non_tried = 2;
  s.non_trimmed = 3;
  s.non_scraped = 4;
  s.bad = 5;
  s.bad_areas = 6;
  s.pos = 7;
  // The 640-character cell string (638 '+' followed by "-*") must pass through unchanged.
  s.cells = std::string(638, '+') + "-*";
  s.rate = kNaN;
  s.elapsed_secs = 8;
  s.errors = 9;
  s.last_good_secs = 10;
  std::string snapshot = R"({"phase":"scraping","size":18446744073709551615,"finished":1,"non_tried":2,)"
                         R"("non_trimmed":3,"non_scraped":4,"bad":5,"bad_areas":6,"pos":7,"cells":")" +
                         std::string(638, '+') + R"(-*","rate":null,"elapsed_secs":8,"errors":9,"last_good_secs":10})";
  EXPECT_EQ(wire_text(copy_snapshot_value(s)), snapshot);
  // The result embeds the snapshot text verbatim as last. The quotes in the image path are
  // escaped, and DeviceLost is written as device-lost.
  imaging::CopyResult r{imaging::CopyOutcome::DeviceLost, "/media/u/backup/disk \"1\".img", s};
  EXPECT_EQ(wire_text(copy_result_value(r)),
            R"({"outcome":"device-lost","image":"/media/u/backup/disk \"1\".img","last":)" + snapshot + "}");
  // A finite rate keeps its fractional part, in contrast with the NaN above, which became null.
  s.rate = 52428800.25;
  EXPECT_NE(wire_text(copy_snapshot_value(s)).find(R"("rate":52428800.25,)"), std::string::npos);
  EXPECT_EQ(wire_text(existing_copy_value(imaging::ExistingCopy{4096, 8192, false})),
            R"({"finished":4096,"size":8192,"complete":false})");
  // No existing copy is written as a bare null rather than an object with empty fields.
  EXPECT_EQ(wire_text(existing_copy_value(std::nullopt)), "null");
}

}  // namespace
}  // namespace dm::command
