// about: the program's version, and whether raw disks can be read here: whether the disk helper
// runs and can open disks. No disk is opened for it: on some machines even root may not open
// the system disk, and that says nothing about the disk the user wants to read.
//
// The answer comes from a job thread, never the caller's: the helper may still be starting
// behind a password prompt, and the answer waits for the user's choice there rather than
// telling the page "no rights" while the prompt is still open.
#include "../run_job.hpp"
#include "handlers.hpp"

#ifndef DM_VERSION
#error "DM_VERSION is set by the build"
#endif

namespace dm::command {

void handle_about(const CommandContext& ctx, Call& call) {
  run_job(ctx, std::move(call.answer), [env = ctx.env]() -> JobResult {
    bool admin = false;
    bool no_tool = false;
    try {
      admin = env->disks_readable();
      no_tool = !admin && env->password_tool_missing();
    } catch (...) {
      admin = false;
    }
    Json j = Json::object();
    j["version"] = DM_VERSION;
    j["admin"] = admin;
    if (no_tool) j["no_password_tool"] = true;
    return j;
  });
}

}  // namespace dm::command
