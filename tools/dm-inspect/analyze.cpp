// dm-inspect analyze IMAGE [--deleted-dir N] [--orphans-dir N] [--carved-dir N]
//                          [--stop-at STAGE] [--then JSON]...
// The analysis job as the page's `analyze` runs it: one line {"event":"analyze","payload":...}
// per progress event, then {"reply":...} with the summary (or {"error":...}). Each --then
// object is then asked of the stored catalogue, in order, one reply line each:
//   {"cmd":"folder","key":K,"kind":K?,"query":Q,"limit":N}, {"cmd":"select","folder":K?,
//   "ids":[...],"on":B}, {"cmd":"selection"}, {"cmd":"preview","id":N},
//   {"cmd":"save","dest":D,"avoidDisk":A?,"partitionDir":P,"stop_after_ms":N?,"batch":N?,
//    "interval_ms":N?}.
// A save prints its "save" events as lines like the analysis's; stop_after_ms sets its stop
// flag that long after it starts, batch sets how many files at most are made durable together
// (0: an fsync of each file), interval_ms the least time between two flushes.
// --stop-at STAGE sets the deep search's stop flag when the first event of that stage arrives.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/command_error_json.hpp"
#include "app/scan/analysis_run.hpp"
#include "app/scan/catalogue_queries.hpp"
#include "app/scan/preview.hpp"
#include "app/scan/save_worker.hpp"
#include "app/scan/scan_json.hpp"
#include "app/scan/selection.hpp"
#include "commands.hpp"

namespace dm::inspect {
namespace {

void print_reply(const char* key, const Json& value) {
  Json line = Json::object();
  line[key] = value;
  print_line(line);
}

void print_result(const std::expected<Json, CommandError>& r) {
  if (r) print_reply("reply", *r);
  else print_reply("error", error_to_value(r.error()));
}

void print_event(std::string_view name, Json payload) {
  Json line = Json::object();
  line["event"] = name;
  line["payload"] = std::move(payload);
  print_line(line);
}

std::expected<Json, CommandError> save(const Scan& scan, const Json& q) {
  std::optional<std::string> avoid;
  if (q.contains("avoidDisk") && q["avoidDisk"].is_string()) avoid = q["avoidDisk"].get<std::string>();
  SaveOptions options;
  if (q.contains("batch")) {
    options.batch.files = q["batch"].get<size_t>();
    options.batch.each_file = options.batch.files == 0;
  }
  if (q.contains("interval_ms")) options.batch.interval = std::chrono::milliseconds(q["interval_ms"].get<int64_t>());
  CancelFlag flag;
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread stopper;
  if (q.contains("stop_after_ms")) {
    const auto wait = std::chrono::milliseconds(q["stop_after_ms"].get<int64_t>());
    stopper = std::thread([&, wait] {
      std::unique_lock lock(m);
      if (!cv.wait_for(lock, wait, [&] { return done; })) flag.cancel();
    });
  }
  auto r = run_save(scan, q.value("dest", ""), avoid, q.value("partitionDir", "Partition {n}"), flag, print_event,
                    os::DiskHost{}, options);
  {
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_all();
  if (stopper.joinable()) stopper.join();
  if (!r) return std::unexpected(r.error());
  return save_result_value(*r);
}

std::expected<Json, CommandError> ask(Shared& shared, const Json& q) {
  const std::string cmd = q.value("cmd", "");
  if (cmd == "select") {
    std::optional<std::string> folder;
    if (q.contains("folder") && q["folder"].is_string()) folder = q["folder"].get<std::string>();
    auto r = apply_selection(shared, folder, q.value("ids", std::vector<uint32_t>{}), q.value("on", false));
    if (!r) return std::unexpected(r.error());
    return selection_summary_value(*r);
  }
  auto scan = shared.current_scan();
  if (!scan) return std::unexpected(scan.error());
  if (cmd == "selection") return selection_summary_value(selection_summary(**scan));
  if (cmd == "save") return save(**scan, q);
  if (cmd == "preview") return preview_value(preview_file(**scan, q.value("id", uint32_t{0})));
  if (cmd == "folder") {
    std::optional<std::string> kind;
    if (q.contains("kind") && q["kind"].is_string()) kind = q["kind"].get<std::string>();
    return folder_listing_value(
        list_folder(**scan, q.value("key", ""), kind, q.value("query", ""), q.value("limit", uint64_t{100})));
  }
  return std::unexpected(CommandError{codes::invalid, "unknown query " + cmd});
}

int cmd_analyze(const Args& args) {
  std::string image, deleted = "DELETED", orphans = "ORPHANS", stop_at;
  std::optional<std::string> carved;
  std::vector<Json> then;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--deleted-dir" && has_value) deleted = args[++i];
    else if (a == "--orphans-dir" && has_value) orphans = args[++i];
    else if (a == "--carved-dir" && has_value) carved = args[++i];
    else if (a == "--stop-at" && has_value) stop_at = args[++i];
    else if (a == "--then" && has_value) then.push_back(Json::parse(args[++i]));
    else if (image.empty()) image = a;
    else image.clear(), i = args.size();
  }
  if (image.empty()) {
    std::fprintf(stderr,
                 "usage: dm-inspect analyze IMAGE [--deleted-dir N] [--orphans-dir N] [--carved-dir N] "
                 "[--stop-at STAGE] [--then JSON]...\n");
    return 2;
  }
  Shared shared;
  std::optional<DeepSearchRequest> deep;
  CancelFlag flag;
  if (carved) deep = DeepSearchRequest{*carved, flag};
  EventFn emit = [&](std::string_view name, Json payload) {
    if (!stop_at.empty() && payload.value("stage", "") == stop_at) flag.cancel();
    print_event(name, std::move(payload));
  };
  auto summary = run_analysis(shared, shared.begin_analysis(), image, deleted, orphans, std::move(deep), emit);
  if (summary) print_reply("reply", analysis_summary_value(*summary));
  else print_reply("error", error_to_value(summary.error()));
  // Asked also after a failed analysis, which leaves no catalogue to ask.
  for (const Json& q : then) print_result(ask(shared, q));
  return summary ? 0 : 1;
}

}  // namespace

const Command analyze_command("analyze", cmd_analyze);

}  // namespace dm::inspect
