/*
 * Dispatcher owns one CommandContext: fresh shared state, the environment, the outlet and a job
 * pool started with the environment's thread starter. It routes each call by exact name to its
 * handler. Each handler gets an answer function that passes only its first call, and any exception
 * thrown by a handler becomes an io rejection.
 */
#include "dispatcher.hpp"

#include <atomic>
#include <exception>

#include "app/command_error_json.hpp"
#include "chosen_places.hpp"
#include "command_context.hpp"
#include "command_env.hpp"
#include "command_table.hpp"
#include "handlers/handlers.hpp"
#include "wire.hpp"

namespace dm::command {

struct Dispatcher::State {
  CommandContext ctx;
};

Dispatcher::Dispatcher(Outlet& outlet) : Dispatcher(outlet, std::make_shared<const CommandEnv>()) {}

Dispatcher::Dispatcher(Outlet& outlet, std::shared_ptr<const CommandEnv> env) : state_(std::make_shared<State>()) {
  CommandContext& c = state_->ctx;
  c.shared = std::make_shared<Shared>();
  // A null env falls back to a default-made one for this machine.
  c.env = env ? std::move(env) : std::make_shared<const CommandEnv>();
  c.outlet = &outlet;
  c.pool = BlockingPool::make(std::chrono::seconds(10), c.env->start_thread);
}

// Closing lets idle pool threads leave; jobs already handed in still run, since their threads hold
// the pool.
Dispatcher::~Dispatcher() { state_->ctx.pool->close(); }

void Dispatcher::dispatch(std::string_view name, const Json& args, AnswerFn answer) {
  const CommandEntry* entry = find_command(name);
  if (entry == nullptr) {
    answer(Refusal{"Command " + std::string(name) + " not found"});
    return;
  }
  // Exactly one answer, also when a handler fails before its job has started.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  // Copies of this function share the flag, so whichever copy answers first wins, and any later
  // answer is dropped.
  AnswerFn once = [answered, answer = std::move(answer)](Answer a) {
    if (!answered->exchange(true)) answer(std::move(a));
  };
  Call call{entry->name, args, once};
  // A handler that answered and then threw keeps its first answer, because the guard drops the
  // rejection below.
  try {
    entry->handler(state_->ctx, call);
  } catch (const std::exception& e) {
    once(Rejection{wire_text(error_to_value(CommandError{codes::io, std::string("the command failed: ") + e.what()}))});
  } catch (...) {
    once(Rejection{wire_text(error_to_value(CommandError{codes::io, "the command failed: unknown exception"}))});
  }
}

void Dispatcher::bind_writes_to_choices() { state_->ctx.shared->bind_writes_to_choices(); }

void Dispatcher::note_chosen_folder(const std::string& folder) {
  command::note_chosen_folder(*state_->ctx.shared, folder);
}

}  // namespace dm::command
