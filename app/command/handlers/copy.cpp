// start_copy and existing_copy: the safe copy of a source disk into an image and its mapfile,
// and what is known of a copy already there.
#include "../arg_reader.hpp"
#include "../chosen_places.hpp"
#include "../copy_values.hpp"
#include "../run_job.hpp"
#include "../written_places.hpp"
#include "engine/os/folder_handle.hpp"
#include "handlers.hpp"

namespace dm::command {
namespace {

// An analysis of the image then knows whose copy it is, and a save from it keeps off that disk.
// A run that failed may still have written part of the image, which the user may analyse: it
// is noted as a copy all the same. A refused image that was not ours only makes a save keep off
// the disk the page meant to copy, which is where it must not go anyway.
void note_copy_made(Shared& shared, const std::string& source, const std::string& image, bool ran) {
  auto made = os::identify_path(image);
  if (!made || made->kind != os::PathKind::Regular) return;
  // A disk by the kernel's name, so that a link to it (/dev/disk/by-id/...) counts as the disk.
  auto disk = os::identify_path(source);
  const bool named = disk && disk->kind == os::PathKind::BlockDevice && !disk->real.empty();
  shared.note_copy(made->key, named ? disk->real : source);
  if (!ran) return;
  shared.note_written(WrittenPlace{image, made->key, Written::Image});
  const std::string folder = os::split_path(image).first;
  note_written_path(shared, folder.empty() ? std::string(".") : folder, Written::Folder);
}

}  // namespace

void handle_start_copy(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string source = args.path("source");
  std::string image = args.path("image");
  bool fragile = args.boolean("fragile");
  if (!args.ok()) return call.answer(args.refusal());
  CancelFlag flag = ctx.shared->new_cancel_flag();
  run_job(ctx, std::move(call.answer),
          [env = ctx.env, shared = ctx.shared, outlet = ctx.outlet, source = std::move(source),
           image = std::move(image), fragile, flag]() -> JobResult {
            if (auto ok = check_chosen_place(*shared, *env->host, image, WritePlace::File); !ok)
              return std::unexpected(ok.error());
            imaging::ImagingEnv i;
            i.host = env->host.get();
            i.emit = [outlet](const imaging::CopySnapshot& s) { emit_event(*outlet, "copy", copy_snapshot_value(s)); };
            i.clock = env->copy_clock;
            i.sleep = env->copy_sleep;
            i.plan_areas = env->plan_areas;
            i.open_source = [env](const std::string& p) { return env->open_source(p, true); };
            auto result = imaging::run_imaging(source, image, fragile, flag, i);
            note_copy_made(*shared, source, image, result.has_value());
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
    // The disk is read through the disk helper, as for the copy itself: a desktop user cannot
    // open it, and would then never be offered the copy already there.
    auto open = [env](const std::string& p) { return env->open_source(p, false); };
    return existing_copy_value(imaging::existing_copy(image, source, *env->host, open));
  });
}

}  // namespace dm::command
