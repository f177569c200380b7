// start_copy and existing_copy: the safe copy of a source disk into an image and its mapfile,
// and what is known of a copy already there.
#include "../arg_reader.hpp"
#include "../copy_values.hpp"
#include "../run_job.hpp"
#include "handlers.hpp"

namespace dm::command {

void handle_start_copy(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string source = args.path("source");
  std::string image = args.path("image");
  bool fragile = args.boolean("fragile");
  if (!args.ok()) return call.answer(args.refusal());
  CancelFlag flag = ctx.shared->new_cancel_flag();
  run_job(ctx, std::move(call.answer),
          [env = ctx.env, outlet = ctx.outlet, source = std::move(source), image = std::move(image), fragile,
           flag]() -> JobResult {
            imaging::ImagingEnv i;
            i.host = env->host.get();
            i.emit = [outlet](const imaging::CopySnapshot& s) { emit_event(*outlet, "copy", copy_snapshot_value(s)); };
            i.clock = env->copy_clock;
            i.sleep = env->copy_sleep;
            i.plan_areas = env->plan_areas;
            i.open_source = [env](const std::string& p) { return env->open_source(p, true); };
            auto result = imaging::run_imaging(source, image, fragile, flag, i);
            if (!result) return std::unexpected(result.error());
            return copy_result_value(*result);
          });
}

void handle_existing_copy(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string image = args.path("image");
  std::optional<std::string> source = args.optional_path("source");
  if (!args.ok()) return call.answer(args.refusal());
  run_job(ctx, std::move(call.answer), [env = ctx.env, image = std::move(image), source = std::move(source)]() -> JobResult {
    return existing_copy_value(imaging::existing_copy(image, source, *env->host));
  });
}

}  // namespace dm::command
