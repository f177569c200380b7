// What every command handler reaches: the shared state, the machine, the event outlet and the
// job threads, and the call it answers.
#pragma once

#include <memory>
#include <string_view>

#include "app/shared_state.hpp"
#include "blocking_pool.hpp"
#include "command_env.hpp"
#include "dispatcher.hpp"

namespace dm::command {

struct CommandContext {
  std::shared_ptr<Shared> shared;
  std::shared_ptr<const CommandEnv> env;
  // Outlives every job: the window and dm-cmd keep it until the process ends.
  Outlet* outlet = nullptr;
  std::shared_ptr<BlockingPool> pool;
};

// One call as a handler sees it. `answer` is called exactly once, by the handler or its job.
struct Call {
  std::string_view name;
  const Json& args;
  AnswerFn answer;
};

using Handler = void (*)(const CommandContext& ctx, Call& call);

}  // namespace dm::command
