// The disk helper's messages, its rule for the paths it opens, and the program's side of it
// started through launchers that stand in for pkexec.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine/command_error.hpp"
#include "engine/helper/helper_client.hpp"
#include "engine/helper/helper_protocol.hpp"
#include "engine/helper/whole_disk.hpp"
#include "test_support.hpp"

#ifndef DM_DISK_HELPER
#error "DM_DISK_HELPER is set by the build"
#endif

namespace dm::helper {
namespace {

// A string_view built with an explicit length keeps embedded NUL bytes in the copy.
std::vector<uint8_t> bytes_of(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(HelperProtocol, RequestsTravelWhole) {
  // The four requests cover the largest id, the direct flag set, the Health kind and an empty
  // path; each must parse back equal to what was encoded.
  for (const Request& r : {Request{RequestKind::Open, false, 1, "/dev/sda"}, Request{RequestKind::Open, true, 0xFFFFFFFF, "/dev/nvme0n1"},
                           Request{RequestKind::Health, false, 7, "/dev/mmcblk0"}, Request{RequestKind::Open, false, 2, ""}}) {
    auto parsed = parse_request(encode_request(r));
    ASSERT_TRUE(parsed) << r.path;
    EXPECT_EQ(*parsed, r);
  }
}

TEST(HelperProtocol, MalformedRequestsAreRefusedWithTheirId) {
  // The valid request has id 5. with returns a copy with one byte replaced, so each malformed case
  // differs from a good request in a single place.
  auto good = encode_request(Request{RequestKind::Open, false, 5, "/dev/sda"});
  auto with = [&](size_t at, uint8_t v) {
    auto b = good;
    b[at] = v;
    return b;
  };
  // longer has one stray byte after the path, and shorter has lost the path's last byte, so its
  // declared length exceeds what follows.
  auto longer = good;
  longer.push_back(0);
  auto shorter = good;
  shorter.pop_back();
  // One byte past kMaxRequestBytes, so it is refused for its size alone, before any field is read.
  std::vector<uint8_t> huge(kMaxRequestBytes + 1, 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t id;
  };
  // The expected id shows how far parsing got. Damage after the id keeps 5, while empty, cut-short
  // and oversized input report 0.
  for (const Case& c : std::vector<Case>{
           {"empty", {}, 0},
           {"a header cut short", {1, 0, 5, 0}, 0},
           {"an unknown kind", with(0, 9), 5},
           {"an unknown flag", with(1, 2), 5},
           {"a health request asking for O_DIRECT", [&] { auto b = with(0, 2); b[1] = 1; return b; }(), 5},
           {"bytes after the path", longer, 5},
           {"a path shorter than its length", shorter, 5},
           {"longer than any request", huge, 0},
           {"garbage", bytes_of("GET / HTTP/1.1\r\n\r\n"), 0x202F2054},
       }) {
    auto r = parse_request(c.bytes);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().id, c.id) << c.name;
    // Every refusal carries a message besides its id.
    EXPECT_FALSE(r.error().message.empty()) << c.name;
  }
}

TEST(HelperProtocol, AnswersTravelWhole) {
  // The report mixes a negative temperature, a raw value that needs six bytes and an absent
  // optional threshold, so signed, wide and missing fields all travel.
  SmartReport report;
  report.kind = kSmartKindAta;
  report.verdict = Severity::Bad;
  report.power_on_hours = 12345;
  report.temperature_c = -5;
  report.findings = {{FindingKind::PastThreshold, 10, "Raw_Read_Error_Rate"}, {FindingKind::Hot, 65, ""}};
  report.attributes = {{1, "Raw_Read_Error_Rate", 10, 9, 10, 0xFFFFFFFFFFFF, true},
                       {194, "Temperature_Celsius", 35, 20, std::nullopt, 65, false}};
  // Only the kind is set, to check that empty optionals come back empty rather than as zeros.
  SmartReport nvme;
  nvme.kind = kSmartKindNvme;

  // On a parse failure it reports the error and returns a default AnswerBody. The std::get that
  // follows then throws and fails the test instead of reading a wrong alternative.
  auto round = [](const Answer& a) {
    auto parsed = parse_answer(encode_answer(a));
    EXPECT_TRUE(parsed) << (parsed ? "" : parsed.error());
    if (parsed) {
      EXPECT_EQ(parsed->id, a.id);
    }
    return parsed ? parsed->body : AnswerBody{};
  };
  auto hello = std::get<Hello>(round(Answer{0, Hello{kProtocolVersion, true}}));
  EXPECT_TRUE(hello.can_open_disks);
  EXPECT_TRUE(std::holds_alternative<Opened>(round(Answer{3, Opened{}})));
  // SmartResult holds either a report or a SmartUnavailable. Its kind constant comes back as the
  // text "ata" or "nvme".
  auto smart = std::get<SmartResult>(round(Answer{4, SmartResult(report)}));
  ASSERT_TRUE(smart);
  EXPECT_EQ(smart->kind, "ata");
  EXPECT_EQ(smart->verdict, Severity::Bad);
  EXPECT_EQ(smart->power_on_hours, 12345u);
  EXPECT_EQ(smart->temperature_c, -5);
  EXPECT_EQ(smart->findings, report.findings);
  EXPECT_EQ(smart->attributes, report.attributes);
  auto bare = std::get<SmartResult>(round(Answer{5, SmartResult(nvme)}));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->kind, "nvme");
  EXPECT_FALSE(bare->power_on_hours || bare->temperature_c);
  auto bridge = std::get<SmartResult>(round(Answer{6, SmartResult(std::unexpected(SmartUnavailable::Bridge))}));
  EXPECT_EQ(bridge.error(), SmartUnavailable::Bridge);

  // An errno-based error must still map to "device-lost" after crossing the wire.
  auto os_error = std::get<AnswerError>(round(error_answer(7, IoError::from_errno(ENXIO)))).error;
  EXPECT_EQ(error_from_io(os_error).code, "device-lost");
  // An error built by the program keeps its own message, and InvalidInput maps to "invalid".
  auto own = std::get<AnswerError>(round(error_answer(8, IoError::make(IoKind::InvalidInput, "not a disk")))).error;
  EXPECT_EQ(own.message, "not a disk");
  EXPECT_EQ(error_from_io(own).code, "invalid");

  // Four malformed answers, from empty input to trailing text; parse_answer must refuse each.
  for (auto bad : {bytes_of(""), bytes_of("\x09\0\0\0\0"), bytes_of("\x01\0\0\0\0extra"),
                   bytes_of(std::string("\x03\0\0\0\0\x0F\0\0\0\0\0\0", 12))}) {
    EXPECT_FALSE(parse_answer(bad));
  }
}

// dev_node_name accepts only a single name directly under /dev and returns that name as a view.
TEST(HelperPaths, OnlyANodeDirectlyInDev) {
  struct Case {
    const char* path;
    const char* name;  // nullptr: refused
  };
  for (const Case& c : std::initializer_list<Case>{
           {"/dev/sda", "sda"},
           {"/dev/nvme0n1", "nvme0n1"},
           {"/dev/loop12", "loop12"},
           {"/dev/", nullptr},
           {"/dev/.", nullptr},
           {"/dev/..", nullptr},
           {"/dev/../dev/sda", nullptr},
           {"/dev/disk/by-id/ata-X", nullptr},
           {"/dev/sda/", nullptr},
           {"/dev//sda", nullptr},
           {"dev/sda", nullptr},
           {"/tmp/sda", nullptr},
           {"/dev/sd a", nullptr},
           {"/dev/sda\n", nullptr},
       }) {
    auto name = dev_node_name(c.path);
    if (c.name == nullptr) {
      EXPECT_FALSE(name) << c.path;
    } else {
      EXPECT_EQ(name, std::optional<std::string_view>(c.name)) << c.path;
    }
  }
  // A NUL after "sda" is refused: a C-level open would stop at the NUL and see /dev/sda.
  EXPECT_FALSE(dev_node_name(std::string_view("/dev/sda\0b", 10)));
}

// A launcher that stands in for pkexec, written as a shell script.
std::string launcher(const test::TempDir& dir, const std::string& name, const std::string& body) {
  std::string path = dir.path() + "/" + name;
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before chmod makes it executable.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

// Exit codes 126 and 127 each map to their own message, any other exit code is quoted, and a
// launcher that does not exist cannot start.
TEST(HelperClient, APromptDismissedOrRefusedLeavesDisksUnreadableAndSaysWhy) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string launcher;
    const char* problem;
  };
  for (const Case& c : std::vector<Case>{
           {"the prompt dismissed", launcher(dir, "dismissed", "exit 126"), "the password prompt was dismissed"},
           {"rights refused", launcher(dir, "refused", "exit 127"), "administrator rights were not given"},
           {"a launcher that fails", launcher(dir, "broken", "exit 3"), "the disk helper ended (exit code 3)"},
           {"no launcher at all", dir.path() + "/missing", "could not start"},
       }) {
    // The client is asked about readiness straight after construction, with no other call in
    // between.
    DiskHelperClient client([&] { return std::optional<HelperLaunch>(HelperLaunch{DM_DISK_HELPER, c.launcher}); });
    EXPECT_FALSE(client.ready()) << c.name;
    EXPECT_NE(client.problem().find(c.problem), std::string::npos) << c.name << ": " << client.problem();
    // After a failed start, open fails with "access-denied" and repeats the start problem in its
    // message; health fails too.
    auto opened = client.open("/dev/sda", true);
    ASSERT_FALSE(opened) << c.name;
    EXPECT_EQ(error_from_io(opened.error()).code, "access-denied") << c.name;
    EXPECT_NE(opened.error().message.find(c.problem), std::string::npos) << c.name;
    auto health = client.health("/dev/sda");
    ASSERT_FALSE(health) << c.name;
  }
}

TEST(HelperClient, TheHelperStartedThroughALauncherAnswersAndRefusesWhatIsNoDisk) {
  test::TempDir dir;
  // The launcher gives no rights of its own: the helper runs as whoever runs the test.
  DiskHelperClient client(
      [&] { return std::optional<HelperLaunch>(HelperLaunch{DM_DISK_HELPER, launcher(dir, "same-user", "exec \"$@\"")}); });
  // Running the helper through exec "$@" gives it the test's own rights, and it is expected to be
  // ready only when the test runs as root.
  EXPECT_EQ(client.ready(), ::geteuid() == 0);
  std::string file = dir.path() + "/image";
  std::ofstream(file) << "not a disk";
  // The expected code is "invalid" whether or not the helper is ready. A not-ready client
  // otherwise answers "access-denied", so these paths are refused before the helper's state
  // matters.
  for (const std::string& path : {file, std::string("/dev/zero"), std::string("/dev/../dev/zero"), std::string("/dev/sda1x")}) {
    auto opened = client.open(path, false);
    ASSERT_FALSE(opened) << path;
    EXPECT_EQ(error_from_io(opened.error()).code, "invalid") << path << ": " << opened.error().text();
  }
  // Health of a regular file is refused with the InvalidInput kind.
  auto health = client.health(file);
  ASSERT_FALSE(health);
  EXPECT_EQ(health.error().kind, IoKind::InvalidInput);
}

}  // namespace
}  // namespace dm::helper
