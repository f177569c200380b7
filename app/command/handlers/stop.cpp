// stop: sets the flag of the most recently started cancellable job, whatever its state.
#include "handlers.hpp"

namespace dm::command {

void handle_stop(const CommandContext& ctx, Call& call) {
  ctx.shared->stop();
  call.answer(Reply{"null"});
}

}  // namespace dm::command
