// about: the program's version, and whether raw disks can be read here: the system disk opened
// for reading and closed at once, nothing read.
//
// The open runs on a job thread, never on the caller's: on a dying disk it can wait for the
// driver's error recovery, and the caller is the window's thread. The caller waits for it a
// short while; an open that takes longer leaves the answer to the previous one (false before
// any), and while it hangs no second one is started.
#include <condition_variable>
#include <mutex>
#include <optional>

#include "../run_job.hpp"
#include "handlers.hpp"

#ifndef DM_VERSION
#error "DM_VERSION is set by the build"
#endif

namespace dm::command {

struct AboutProbe {
  std::mutex mutex;
  std::condition_variable done;
  bool running = false;
  uint64_t finished = 0;  // opens that have ended
  bool last = false;      // the answer of the latest one
};

std::shared_ptr<AboutProbe> make_about_probe() { return std::make_shared<AboutProbe>(); }

namespace {

bool system_disk_opens(const CommandEnv& env) {
  try {
    auto path = env.about_device(*env.host);
    return path && env.open_device(*path).has_value();
  } catch (...) {
    return false;
  }
}

Json about_value(bool admin) {
  Json j = Json::object();
  j["version"] = DM_VERSION;
  j["admin"] = admin;
  return j;
}

}  // namespace

void handle_about(const CommandContext& ctx, Call& call) {
  AboutProbe& probe = *ctx.about;
  std::unique_lock lock(probe.mutex);
  if (!probe.running) {
    probe.running = true;
    uint64_t mine = probe.finished + 1;
    const bool started = ctx.pool->submit([about = ctx.about, env = ctx.env] {
      bool admin = system_disk_opens(*env);
      {
        std::lock_guard l(about->mutex);
        about->last = admin;
        about->running = false;
        ++about->finished;
      }
      about->done.notify_all();
    });
    // Without a thread nothing is probed: the last answer stands, and the next call tries again.
    if (!started) probe.running = false;
    else probe.done.wait_for(lock, ctx.env->about_wait, [&] { return probe.finished >= mine; });
  }
  bool admin = probe.last;
  lock.unlock();
  call.answer(answer_of(about_value(admin)));
}

}  // namespace dm::command
