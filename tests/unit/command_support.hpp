// Helpers of the command-layer tests: an outlet that records (and can hold) events, calls that
// wait for their answer, and an answer written as one line for comparison.
#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/command/command_env.hpp"
#include "app/command/dispatcher.hpp"

namespace dm::command::test {

// "reply:V", "error:E" or "refused:T".
inline std::string line(const Answer& a) {
  if (auto* r = std::get_if<Reply>(&a)) return "reply:" + r->json;
  if (auto* e = std::get_if<Rejection>(&a)) return "error:" + e->json;
  return "refused:" + std::get<Refusal>(a).text;
}

class RecordingOutlet final : public Outlet {
 public:
  // Called on the job's thread before the event is recorded; may block to hold a job.
  std::function<void(std::string_view name, const std::string& payload)> hook;

  void event(std::string_view name, std::string payload_json) override {
    if (hook) hook(name, payload_json);
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(name), std::move(payload_json));
  }
  std::vector<std::pair<std::string, std::string>> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> payloads(std::string_view name) {
    std::vector<std::string> out;
    for (auto& [n, p] : events())
      if (n == name) out.push_back(p);
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
};

// Starts a call; the future gives its answer line.
inline std::future<std::string> start(Dispatcher& d, std::string_view name, const Json& args = Json::object()) {
  auto done = std::make_shared<std::promise<std::string>>();
  auto f = done->get_future();
  d.dispatch(name, args, [done](Answer a) { done->set_value(line(a)); });
  return f;
}

inline std::string call(Dispatcher& d, std::string_view name, const Json& args = Json::object()) {
  return start(d, name, args).get();
}

// A door that threads wait at until it is opened.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return open_; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// A machine that starts no program and asks no file manager: tests see what was asked.
inline std::shared_ptr<CommandEnv> quiet_env() {
  auto env = std::make_shared<CommandEnv>();
  env->start_program = [](const std::string&, const std::vector<std::string>&) -> IoStatus { return {}; };
  env->show_item = [](const std::string&) -> IoStatus { return io_fail(IoKind::NotFound, "no session bus"); };
  env->open_pass_through = [](const std::string&) -> IoResult<std::unique_ptr<os::PassThrough>> {
    return os_fail(ENOTTY);
  };
  // No disk helper: the tests' sources are image files, opened here.
  env->disks_readable = [] { return false; };
  env->password_tool_missing = [] { return false; };
  env->copy_sleep = [](std::chrono::nanoseconds) {};
  env->plan_areas = [](const Source&) { return std::vector<Extent>{{0, 4096}}; };
  return env;
}

}  // namespace dm::command::test
