#include "run_job.hpp"

#include <exception>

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
  ctx.pool->submit([answer = std::move(answer), job = std::move(job)]() mutable {
    Answer a = run_guarded(job);
    job = nullptr;  // the job's references (flag, state) go before the caller hears the answer
    try {
      answer(std::move(a));
    } catch (...) {
      // The caller's own failure to deliver; the pool thread must live on.
    }
  });
}

void emit_event(Outlet& outlet, std::string_view name, const Json& payload) {
  try {
    outlet.event(name, wire_text(payload));
  } catch (...) {
    // The page may miss a progress event, never the job's reply.
  }
}

}  // namespace dm::command
