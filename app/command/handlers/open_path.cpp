// open_path and show_path: the desktop opens a folder or report, or its file manager shows a
// file in its folder. Only what the program wrote in this run is reached (written_places); the
// opener gets the kernel's name for it, as one argument, never through a shell.
#include <filesystem>

#include "../arg_reader.hpp"
#include "../run_job.hpp"
#include "../written_places.hpp"
#include "handlers.hpp"

namespace dm::command {
namespace {

constexpr const char* kOpener = "xdg-open";

void answer_status(Call& call, const IoStatus& status) {
  if (!status) return call.answer(answer_of(std::unexpected(error_from_io(status.error()))));
  call.answer(Reply{"null"});
}

}  // namespace

void handle_open_path(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string path = args.path("path");
  if (!args.ok()) return call.answer(args.refusal());
  auto place = written_place(*ctx.shared, path, Reach::Open);
  if (!place) return call.answer(answer_of(std::unexpected(place.error())));
  answer_status(call, ctx.env->start_program(kOpener, {*place}));
}

void handle_show_path(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string path = args.path("path");
  if (!args.ok()) return call.answer(args.refusal());
  auto place = written_place(*ctx.shared, path, Reach::Show);
  if (!place) return call.answer(answer_of(std::unexpected(place.error())));
  if (ctx.env->show_item(*place)) return call.answer(Reply{"null"});
  // No file manager on the bus: the folder opens, without the file selected. The name is the
  // kernel's, absolute, so its parent is a folder (the root's is the root).
  std::string folder = std::filesystem::path(*place).parent_path().string();
  answer_status(call, ctx.env->start_program(kOpener, {folder.empty() ? std::string("/") : folder}));
}

}  // namespace dm::command
