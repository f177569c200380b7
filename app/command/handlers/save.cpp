// save: the selected files of the current Scan copied into a folder on another disk, with
// "save" events; `stop` reaches it through its own flag.
#include "../arg_reader.hpp"
#include "../run_job.hpp"
#include "app/scan/save_worker.hpp"
#include "handlers.hpp"

namespace dm::command {

void handle_save(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string dest = args.path("dest");
  std::optional<std::string> avoid = args.optional_path("avoidDisk");
  std::string partition_dir = args.text("partitionDir");
  if (!args.ok()) return call.answer(args.refusal());
  // The Scan first: without one the answer is "no-scan" and the flag of a running copy stays in
  // its slot, so a later stop still reaches the copy.
  auto scan = ctx.shared->current_scan();
  if (!scan) return call.answer(answer_of(std::unexpected(scan.error())));
  CancelFlag flag = ctx.shared->new_cancel_flag();
  run_job(ctx, std::move(call.answer),
          [env = ctx.env, outlet = ctx.outlet, scan = std::move(*scan), dest = std::move(dest),
           avoid = std::move(avoid), partition_dir = std::move(partition_dir), flag]() -> JobResult {
            EventFn emit = [outlet](std::string_view name, const Json& payload) { emit_event(*outlet, name, payload); };
            auto result = run_save(*scan, dest, avoid, partition_dir, flag, emit, *env->host);
            if (!result) return std::unexpected(result.error());
            return save_result_value(*result);
          });
}

}  // namespace dm::command
