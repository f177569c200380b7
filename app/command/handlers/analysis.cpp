// The analysis session: analyze (the job that builds the catalogue), folder and preview (jobs
// that read it), select and selection (short commands on its selection) and write_report.
#include <algorithm>

#include "../arg_reader.hpp"
#include "../chosen_places.hpp"
#include "../run_job.hpp"
#include "../scan_source.hpp"
#include "../written_places.hpp"
#include "app/scan/analysis_run.hpp"
#include "app/scan/catalogue_queries.hpp"
#include "app/scan/preview.hpp"
#include "app/scan/report_file.hpp"
#include "app/scan/scan_json.hpp"
#include "app/scan/selection.hpp"
#include "handlers.hpp"

namespace dm::command {

void handle_analyze(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string image = args.path("image");
  std::string deleted = args.text("deletedDir");
  std::string orphans = args.text("orphansDir");
  std::optional<std::string> carved = args.optional_text("carvedDir");
  if (!args.ok()) return call.answer(args.refusal());
  // Emptied now, before the job starts: from here on the commands that need a Scan answer
  // "no-scan" until this analysis stores its own.
  std::shared_ptr<Scan> previous;
  const uint64_t ticket = ctx.shared->begin_analysis(&previous);
  std::optional<DeepSearchRequest> deep;
  if (carved) deep = DeepSearchRequest{std::move(*carved), ctx.shared->new_cancel_flag()};
  run_job(ctx, std::move(call.answer),
          [shared = ctx.shared, outlet = ctx.outlet, ticket, image = std::move(image), deleted = std::move(deleted),
           orphans = std::move(orphans), deep = std::move(deep), previous = std::move(previous)]() mutable -> JobResult {
            previous.reset();  // the old catalogue is freed here, on the job's thread
            // Before the Scan is stored, so that no save ever sees it without its source.
            shared->set_analysis_origin(ticket, scan_origin_of(image));
            EventFn emit = [outlet](std::string_view name, const Json& payload) { emit_event(*outlet, name, payload); };
            auto summary = run_analysis(*shared, ticket, image, deleted, orphans, std::move(deep), std::move(emit));
            if (!summary) return std::unexpected(summary.error());
            return analysis_summary_value(*summary);
          });
}

void handle_folder(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string key = args.text("key");
  std::optional<std::string> kind = args.optional_text("kind");
  std::string query = args.text("query");
  uint64_t limit = args.unsigned_integer("limit");
  uint64_t start = args.optional_unsigned_integer("start").value_or(0);
  if (!args.ok()) return call.answer(args.refusal());
  auto scan = ctx.shared->current_scan();
  if (!scan) return call.answer(answer_of(std::unexpected(scan.error())));
  run_job(ctx, std::move(call.answer),
          [scan = std::move(*scan), key = std::move(key), kind = std::move(kind), query = std::move(query), limit,
           start]() -> JobResult {
            return folder_listing_value(list_folder(*scan, key, kind, query, limit, start));
          });
}

void handle_preview(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  uint32_t id = args.u32("id");
  // The tile's longer side in the screen's pixels; any number is taken and held to the sizes made.
  const uint64_t side = args.optional_unsigned_integer("side").value_or(kThumbnailSide);
  if (!args.ok()) return call.answer(args.refusal());
  auto scan = ctx.shared->current_scan();
  if (!scan) return call.answer(answer_of(std::unexpected(scan.error())));
  run_job(ctx, std::move(call.answer), [scan = std::move(*scan), id, side = uint32_t(std::min<uint64_t>(side, kLargestThumbnailSide))]() -> JobResult {
    return preview_value(preview_file(*scan, id, side));
  });
}

void handle_select(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::optional<std::string> folder = args.optional_text("folder");
  std::vector<uint32_t> ids = args.u32_list("ids");
  bool on = args.boolean("on");
  if (!args.ok()) return call.answer(args.refusal());
  auto summary = apply_selection(*ctx.shared, folder, ids, on);
  if (!summary) return call.answer(answer_of(std::unexpected(summary.error())));
  call.answer(answer_of(selection_summary_value(*summary)));
}

void handle_selection(const CommandContext& ctx, Call& call) {
  auto scan = ctx.shared->current_scan();
  if (!scan) return call.answer(answer_of(std::unexpected(scan.error())));
  const SelectionSummary summary = selection_summary(**scan);
  scan->reset();  // released before the reply is written
  call.answer(answer_of(selection_summary_value(summary)));
}

void handle_write_report(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string dest = args.path("dest");
  std::string name = args.text("name");
  std::string text = args.text("text");
  if (!args.ok()) return call.answer(args.refusal());
  run_job(ctx, std::move(call.answer),
          [env = ctx.env, shared = ctx.shared, dest = std::move(dest), name = std::move(name),
           text = std::move(text)]() -> JobResult {
            if (auto ok = check_chosen_place(*shared, *env->host, dest, WritePlace::Folder); !ok)
              return std::unexpected(ok.error());
            auto path = write_report_file(dest, name, text);
            if (!path) return std::unexpected(path.error());
            note_written_path(*shared, *path, Written::Report);
            return Json(*path);
          });
}

}  // namespace dm::command
