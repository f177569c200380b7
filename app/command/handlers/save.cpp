// save: the selected files of the current Scan copied into a folder on another disk, with
// "save" events; `stop` reaches it through its own flag.
#include "../arg_reader.hpp"
#include "../chosen_places.hpp"
#include "../run_job.hpp"
#include "../scan_source.hpp"
#include "../written_places.hpp"
#include "app/scan/save_record.hpp"
#include "app/scan/save_worker.hpp"
#include "engine/disks/destination_check.hpp"
#include "handlers.hpp"

namespace dm::command {

void handle_save(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string dest = args.path("dest");
  std::optional<std::string> avoid = args.optional_path("avoidDisk");
  std::string partition_dir = args.text("partitionDir");
  if (!args.ok()) return call.answer(args.refusal());
  // The Scan first: without one the answer is "no-scan" and the flag of a running copy stays in
  // its slot, so a later stop still reaches the copy. Where it was read from comes with it.
  auto current = ctx.shared->current_scan_with_origin();
  if (!current) return call.answer(answer_of(std::unexpected(current.error())));
  CancelFlag flag = ctx.shared->new_cancel_flag();
  run_job(ctx, std::move(call.answer),
          [env = ctx.env, shared = ctx.shared, outlet = ctx.outlet, current = std::move(*current),
           dest = std::move(dest), avoid = std::move(avoid), partition_dir = std::move(partition_dir),
           flag]() -> JobResult {
            if (auto ok = check_chosen_place(*shared, *env->host, dest, WritePlace::Folder); !ok)
              return std::unexpected(ok.error());
            // The page sends a folder of its own where the one picked holds anything else; a
            // page that does not would mix another source's or another user's files with these.
            if (shared->writes_bound() && save_folder_holds(dest, save_source_id(*current.scan)) == "other")
              return std::unexpected(CommandError{
                  codes::invalid, dest + " already holds files other than this source's own save, or is another "
                                         "user's folder"});
            // The source disk comes from what the program read, not from the page alone.
            const std::vector<std::string> disks = disks_to_avoid(*shared, current.origin, avoid, *env->host);
            // The first disk is judged again folder by folder as the save makes them; the others
            // (the page's, a second disk of the same make) by the destination's real place now.
            for (size_t i = 1; i < disks.size(); ++i)
              if (auto ok = check_destination(*env->host, dest, disks[i]); !ok) return std::unexpected(ok.error());
            const std::optional<std::string> first = disks.empty() ? std::nullopt : std::optional(disks[0]);
            EventFn emit = [outlet](std::string_view name, const Json& payload) { emit_event(*outlet, name, payload); };
            auto result = run_save(*current.scan, dest, first, partition_dir, flag, emit, *env->host);
            if (!result) return std::unexpected(result.error());
            // The folder the page offers to open afterwards, by the path the reply gives it.
            note_written_path(*shared, result->dest, Written::Folder);
            return save_result_value(*result);
          });
}

}  // namespace dm::command
