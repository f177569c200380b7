#include "run_job.hpp"

#include <exception>
#include <memory>

#include "app/command_error_json.hpp"
#include "wire.hpp"

namespace dm::command {
namespace {

// The job and the writing of its reply, whatever either throws.
Answer run_guarded(const Job& job) {
  std::string failure;
  try {
    return answer_of(job());
  } catch (const std::exception& e) {
    failure = std::string("the job failed: ") + e.what();
  } catch (...) {
    failure = "the job failed: unknown exception";
  }
  return answer_of(std::unexpected(CommandError{codes::io, std::move(failure)}));
}

}  // namespace

Answer answer_of(const JobResult& result) {
  if (result) return Reply{wire_text(*result)};
  return Rejection{wire_text(error_to_value(result.error()))};
}

void run_job(const CommandContext& ctx, AnswerFn answer, Job job) {
  // Shared with the pool's task, so that a task the pool drops unrun leaves the answer here.
  auto deliver = std::make_shared<AnswerFn>(std::move(answer));
  const bool accepted = ctx.pool->submit([deliver, job = std::move(job)]() mutable {
    Answer a = run_guarded(job);
    job = nullptr;  // the job's references (flag, state) go before the caller hears the answer
    try {
      (*deliver)(std::move(a));
    } catch (...) {
      // The caller's own failure to deliver; the pool thread must live on.
    }
  });
  if (!accepted)
    (*deliver)(answer_of(std::unexpected(CommandError{codes::io, "no thread could be started for the job"})));
}

void emit_event(Outlet& outlet, std::string_view name, const Json& payload) {
  try {
    outlet.event(name, wire_text(payload));
  } catch (...) {
    // The page may miss a progress event, never the job's reply.
  }
}

}  // namespace dm::command
