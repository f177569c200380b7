// open_path and show_path: the desktop opens a file or folder, or its file manager shows a file
// in its folder. The path goes as the page sent it, as one argument, never through a shell.
#include <filesystem>

#include "../arg_reader.hpp"
#include "../run_job.hpp"
#include "handlers.hpp"

namespace dm::command {
namespace {

constexpr const char* kOpener = "xdg-open";

void answer_status(Call& call, const IoStatus& status) {
  if (!status) return call.answer(answer_of(std::unexpected(error_from_io(status.error()))));
  call.answer(Reply{"null"});
}

std::string containing_folder(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

}  // namespace

void handle_open_path(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string path = args.path("path");
  if (!args.ok()) return call.answer(args.refusal());
  answer_status(call, ctx.env->start_program(kOpener, {path}));
}

void handle_show_path(const CommandContext& ctx, Call& call) {
  ArgReader args(call.name, call.args);
  std::string path = args.path("path");
  if (!args.ok()) return call.answer(args.refusal());
  if (ctx.env->show_item(path)) return call.answer(Reply{"null"});
  // No file manager on the bus: the folder opens, without the file selected.
  answer_status(call, ctx.env->start_program(kOpener, {containing_folder(path)}));
}

}  // namespace dm::command
