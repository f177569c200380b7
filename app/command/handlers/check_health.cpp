// check_health: the disk's own health records and the timed read probe, one "health" event per
// probe point.
#include "../arg_reader.hpp"
#include "../health_values.hpp"
#include "../run_job.hpp"
#include "engine/disks/disk_list.hpp"
#include "handlers.hpp"

namespace dm::command {

void handle_check_health(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string path = args.path("path");
  if (!args.ok()) return call.answer(args.refusal());
  // Taken here, on the caller's thread before the job is queued, so that a `stop` sent at any
  // moment after this call finds this check's flag as the most recent one.
  CancelFlag flag = ctx.shared->new_cancel_flag();
  run_job(ctx, std::move(call.answer),
          [env = ctx.env, outlet = ctx.outlet, path = std::move(path), flag]() -> JobResult {
            HealthCheckEnv h;
            h.list_disks = [host = env->host] { return list_disks(*host); };
            h.open_pass_through = env->open_pass_through;
            h.clock = env->health_clock;
            // Each probe point goes out as a "health" event from the job's thread, so the page
            // receives the last one before the reply that run_job delivers on that same thread.
            h.emit = [outlet](const HealthProgress& p) { emit_event(*outlet, "health", health_progress_value(p)); };
            // Opens the device with the same second argument that start_copy passes for the copy
            // itself.
            h.open_device = [env](const std::string& p) { return env->open_source(p, true); };
            h.smart_elsewhere = env->disk_smart;
            auto report = run_health_check(path, flag, h);
            if (!report) return std::unexpected(report.error());
            return health_report_value(*report);
          });
}

}  // namespace dm::command
