// How a long command runs: its job on the blocking pool, its events sent from the job's thread,
// its answer given on that thread once the job has returned. An outlet that keeps one queue
// therefore delivers a job's last event before its reply.
#pragma once

#include <expected>
#include <functional>
#include <string_view>

#include "command_context.hpp"
#include "engine/command_error.hpp"

namespace dm::command {

using JobResult = std::expected<Json, CommandError>;
using Job = std::function<JobResult()>;

// The reply for a value, the error object for an error.
Answer answer_of(const JobResult& result);

// Never waits. A job that throws answers "io" with what it threw as the detail.
void run_job(const CommandContext& ctx, AnswerFn answer, Job job);

// One event, its payload in wire form; a failing outlet never stops the job.
void emit_event(Outlet& outlet, std::string_view name, const Json& payload);

}  // namespace dm::command
