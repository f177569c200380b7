// The command handlers, one file each (a family of commands shares one). Each reads its
// arguments with ArgReader, then answers at once (the short commands) or hands one job to
// run_job.
#pragma once

#include <memory>

#include "../command_context.hpp"

namespace dm::command {

void handle_disks(const CommandContext& ctx, Call& call);
void handle_targets(const CommandContext& ctx, Call& call);
void handle_free_space(const CommandContext& ctx, Call& call);
void handle_check_health(const CommandContext& ctx, Call& call);
void handle_start_copy(const CommandContext& ctx, Call& call);
void handle_existing_copy(const CommandContext& ctx, Call& call);
void handle_stop(const CommandContext& ctx, Call& call);
void handle_about(const CommandContext& ctx, Call& call);
void handle_open_path(const CommandContext& ctx, Call& call);
void handle_show_path(const CommandContext& ctx, Call& call);
void handle_analyze(const CommandContext& ctx, Call& call);
void handle_folder(const CommandContext& ctx, Call& call);
void handle_preview(const CommandContext& ctx, Call& call);
void handle_select(const CommandContext& ctx, Call& call);
void handle_selection(const CommandContext& ctx, Call& call);
void handle_write_report(const CommandContext& ctx, Call& call);
void handle_save(const CommandContext& ctx, Call& call);


}  // namespace dm::command
