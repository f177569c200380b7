// disks, targets, free_space: the machine's disks and the volumes a copy could be written to.
#include "../arg_reader.hpp"
#include "../chosen_places.hpp"
#include "../disk_values.hpp"
#include "../run_job.hpp"
#include "app/scan/save_record.hpp"
#include "handlers.hpp"

namespace dm::command {

// The listing runs on a job thread so this call returns at once; each DiskEntry becomes one array
// element, and a machine with no disks answers [].
void handle_disks(const CommandContext& ctx, Call& call) {
  run_job(ctx, std::move(call.answer), [host = ctx.env->host]() -> JobResult {
    Json list = Json::array();
    for (const DiskEntry& d : run_disks(*host)) list.push_back(disk_entry_value(d));
    return list;
  });
}

void handle_targets(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  auto source = args.optional_path("source");
  if (!args.ok()) return call.answer(args.refusal());
  // A present but malformed source is refused before any job starts; an absent one reaches
  // run_targets as nullopt.
  run_job(ctx, std::move(call.answer), [host = ctx.env->host, source = std::move(source)]() -> JobResult {
    Json list = Json::array();
    for (const TargetEntry& t : run_targets(*host, source)) list.push_back(target_value(t));
    return list;
  });
}

void handle_free_space(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string path = args.path("path");
  auto source = args.optional_path("source");
  if (!args.ok()) return call.answer(args.refusal());
  // The files saved from the current analysis tell which save a folder holds.
  auto scan = ctx.shared->current_scan();
  // A missing Scan is not an error here: its error is dropped and the job gets null, so free_space
  // still answers with no analysis loaded.
  std::shared_ptr<Scan> analysed = scan ? *scan : nullptr;
  run_job(ctx, std::move(call.answer),
          [host = ctx.env->host, path = std::move(path), source = std::move(source), analysed]() -> JobResult {
            auto t = run_free_space(*host, path, source);
            // A failed lookup rejects the call with its error, and no "holds" key is written.
            if (!t) return std::unexpected(t.error());
            Json value = target_value(*t);
            std::optional<std::string> saved;
            if (analysed) saved = save_source_id(*analysed);
            // "holds" is added to the target's own object; with no analysis, `saved` stays empty
            // and save_folder_holds is asked without a source id.
            value["holds"] = std::string(save_folder_holds(path, saved));
            return value;
          });
}

}  // namespace dm::command
