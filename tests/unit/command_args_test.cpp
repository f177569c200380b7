// The shell's own refusals: unknown names and every kind of argument that is absent, null or of
// the wrong type. Nothing of the command's work happens when a call is refused.
#include <gtest/gtest.h>

#include <atomic>

#include "app/command/arg_reader.hpp"
#include "command_support.hpp"

namespace dm::command {
namespace {

using test::call;

// A name must match a command exactly. A different case, a space before or after, an empty name,
// or the wrong word or separator are each refused as not found, and the refusal quotes the name as
// it was given.
TEST(CommandRefusal, UnknownNames) {
  test::RecordingOutlet outlet;
  auto env = test::quiet_env();
  Dispatcher d(outlet, env);
  for (const char* name : {"Stop", "STOP", "stop ", " stop", "", "disk", "Analyze", "Save", "free-space"}) {
    EXPECT_EQ(call(d, name), std::string("refused:Command ") + name + " not found");
  }
}

// For each wired command, a missing key, a null and a value of the wrong JSON type are refused,
// naming the key and the command. The two hooks count any program start or item shown, so a count
// of zero shows that no refused call did part of its work.
TEST(CommandRefusal, ArgumentsOfTheWiredCommands) {
  test::RecordingOutlet outlet;
  auto env = test::quiet_env();
  std::atomic<int> started{0};
  env->start_program = [&](const std::string&, const std::vector<std::string>&) -> IoStatus {
    ++started;
    return {};
  };
  env->show_item = [&](const std::string&) -> IoStatus {
    ++started;
    return {};
  };
  Dispatcher d(outlet, env);
  // Keys are case-sensitive: "Path" leaves path missing. A boolean accepts neither 1, nor the
  // string "true", nor null. The text names the JSON kind: integer, floating point, string,
  // boolean, null, sequence or map.
  const std::tuple<const char*, Json, std::string> cases[] = {
      {"free_space", Json::object(), "invalid args `path` for command `free_space`: command free_space missing required key path"},
      {"free_space", {{"path", nullptr}}, "invalid args `path` for command `free_space`: invalid type: null, expected a string"},
      {"free_space", {{"path", "/"}, {"source", 3}}, "invalid args `source` for command `free_space`: invalid type: integer `3`, expected a string"},
      {"targets", {{"source", true}}, "invalid args `source` for command `targets`: invalid type: boolean `true`, expected a string"},
      {"targets", {{"source", Json::array()}}, "invalid args `source` for command `targets`: invalid type: sequence, expected a string"},
      {"check_health", {{"path", Json::object()}}, "invalid args `path` for command `check_health`: invalid type: map, expected a string"},
      {"check_health", {{"Path", "/dev/sda"}}, "invalid args `path` for command `check_health`: command check_health missing required key path"},
      // Read in order: the first bad key decides.
      {"start_copy", Json::object(), "invalid args `source` for command `start_copy`: command start_copy missing required key source"},
      {"start_copy", {{"source", "/dev/sdb"}, {"fragile", true}}, "invalid args `image` for command `start_copy`: command start_copy missing required key image"},
      {"start_copy", {{"source", "/dev/sdb"}, {"image", "/x.img"}, {"fragile", 1}}, "invalid args `fragile` for command `start_copy`: invalid type: integer `1`, expected a boolean"},
      {"start_copy", {{"source", "/dev/sdb"}, {"image", "/x.img"}, {"fragile", "true"}}, "invalid args `fragile` for command `start_copy`: invalid type: string \"true\", expected a boolean"},
      {"start_copy", {{"source", "/dev/sdb"}, {"image", "/x.img"}, {"fragile", nullptr}}, "invalid args `fragile` for command `start_copy`: invalid type: null, expected a boolean"},
      {"existing_copy", {{"image", 1.5}}, "invalid args `image` for command `existing_copy`: invalid type: floating point `1.5`, expected a string"},
      {"open_path", Json::object(), "invalid args `path` for command `open_path`: command open_path missing required key path"},
      {"show_path", {{"path", -1}}, "invalid args `path` for command `show_path`: invalid type: integer `-1`, expected a string"},
  };
  // Each refusal is expected with the "refused:" prefix. On failure the command name and its
  // dumped arguments are printed.
  for (const auto& [name, args, want] : cases) EXPECT_EQ(call(d, name, args), "refused:" + want) << name << args.dump();
  EXPECT_EQ(started, 0);
  EXPECT_TRUE(outlet.events().empty());
  // No job started, so there is still nothing to stop.
  EXPECT_EQ(call(d, "stop"), "reply:null");
}

TEST(CommandRefusal, NumbersAndLists) {
  // The kinds the analysis commands read: ids (u32), limits (unsigned) and lists of ids.
  auto refusal = [](const Json& v, auto read) {
    Json args = {{"k", v}};
    ArgReader a("cmd", args);
    read(a);
    return a.ok() ? std::string("ok") : a.refusal().text;
  };
  auto u32 = [](ArgReader& a) { a.u32("k"); };
  auto u64 = [](ArgReader& a) { a.unsigned_integer("k"); };
  auto list = [](ArgReader& a) { a.u32_list("k"); };
  auto optional_u64 = [](ArgReader& a) { a.optional_unsigned_integer("k"); };
  const std::string p = "invalid args `k` for command `cmd`: ";
  // u32 accepts 0 up to 4294967295. 4294967296 and -1 are invalid values, while any floating
  // point, even a whole one like 2.0 or 1e3 (shown as 1000.0), is an invalid type. Strings are
  // never read as numbers. The optional u64 accepts null but not -600. A list applies the u32 rule
  // to each element and accepts an empty array.
  const std::tuple<Json, std::function<void(ArgReader&)>, std::string> cases[] = {
      {Json(4294967295u), u32, "ok"},
      {Json(0), u32, "ok"},
      {Json(4294967296u), u32, p + "invalid value: integer `4294967296`, expected u32"},
      {Json(-1), u32, p + "invalid value: integer `-1`, expected u32"},
      {Json(1.5), u32, p + "invalid type: floating point `1.5`, expected u32"},
      {Json::parse("1e3"), u32, p + "invalid type: floating point `1000.0`, expected u32"},
      {Json::parse("2.0"), u32, p + "invalid type: floating point `2.0`, expected u32"},
      {Json("7"), u32, p + "invalid type: string \"7\", expected u32"},
      {Json(nullptr), u32, p + "invalid type: null, expected u32"},
      {Json(18446744073709551615u), u64, "ok"},
      {Json(-1), u64, p + "invalid value: integer `-1`, expected u64"},
      {Json(2.5), u64, p + "invalid type: floating point `2.5`, expected u64"},
      {Json(600), optional_u64, "ok"},
      {Json(nullptr), optional_u64, "ok"},
      {Json(-600), optional_u64, p + "invalid value: integer `-600`, expected u64"},
      {Json("600"), optional_u64, p + "invalid type: string \"600\", expected u64"},
      {Json::array({1, 2, 4294967295u}), list, "ok"},
      {Json::array(), list, "ok"},
      {Json::array({1, -1}), list, p + "invalid value: integer `-1`, expected u32"},
      {Json::array({1, 4294967296u}), list, p + "invalid value: integer `4294967296`, expected u32"},
      {Json(5), list, p + "invalid type: integer `5`, expected a sequence"},
  };
  for (const auto& [v, read, want] : cases) EXPECT_EQ(refusal(v, read), want) << v.dump();

  // With no keys, the optional read below leaves the reader ok. The required list read then
  // records the refusal.
  Json none = Json::object();
  ArgReader a("select", none);
  EXPECT_EQ(a.optional_text("folder"), std::nullopt);
  EXPECT_TRUE(a.ok());
  // ids is absent, so this records the refusal the check below expects. The missing "on" after it
  // would be refused too, but it is not the one reported.
  a.u32_list("ids");
  a.boolean("on");  // after the first refusal nothing changes it
  EXPECT_EQ(a.refusal().text, "invalid args `ids` for command `select`: command select missing required key ids");
  Json null_folder = {{"folder", nullptr}};
  ArgReader b("select", null_folder);
  // An explicit null counts as absent for an optional text and is not refused.
  EXPECT_EQ(b.optional_text("folder"), std::nullopt);
  EXPECT_TRUE(b.ok());
  Json start = {{"start", 1200}};
  ArgReader d("folder", start);
  // A present optional number comes back as its value. An absent key gives nullopt, and neither
  // read refuses.
  EXPECT_EQ(d.optional_unsigned_integer("start"), 1200u);
  EXPECT_EQ(d.optional_unsigned_integer("absent"), std::nullopt);
  EXPECT_TRUE(d.ok());
  // Arguments that are not an object: every key is absent.
  Json not_object = Json::array({"path"});
  ArgReader c("open_path", not_object);
  c.text("path");
  EXPECT_EQ(c.refusal().text, "invalid args `path` for command `open_path`: command open_path missing required key path");
}

}  // namespace
}  // namespace dm::command
