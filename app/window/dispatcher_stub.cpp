// A stand-in for the command dispatcher while the real one is built elsewhere: just enough
// answers for the window's self-test page. Built only when app/command/dispatcher.cpp is absent.
#include <chrono>
#include <string>
#include <thread>

#include "app/command/dispatcher.hpp"

namespace dm::command {

struct Dispatcher::State {
  Outlet* outlet;
};

Dispatcher::Dispatcher(Outlet& outlet) : state_(std::make_shared<State>(State{&outlet})) {}
Dispatcher::Dispatcher(Outlet& outlet, std::shared_ptr<const CommandEnv>) : Dispatcher(outlet) {}
Dispatcher::~Dispatcher() = default;

namespace {

Refusal missing(std::string_view key, std::string_view command) {
  return Refusal{"invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                 "`: command " + std::string(command) + " missing required key " + std::string(key)};
}

}  // namespace

void Dispatcher::dispatch(std::string_view name, const Json& args, AnswerFn answer) {
  if (name == "about") {
    answer(Reply{R"({"version":"0.1.1","admin":false})"});
  } else if (name == "stop") {
    answer(Reply{"null"});
  } else if (name == "free_space") {
    if (!args.contains("path") || !args["path"].is_string()) return answer(missing("path", name));
    answer(Rejection{Json{{"code", "not-found"}, {"detail", "no volume holds " + args["path"].get<std::string>()}}.dump()});
  } else if (name == "check_health") {
    if (!args.contains("path") || !args["path"].is_string()) return answer(missing("path", name));
    // A job: its events and its reply come from its own thread, the reply last.
    std::thread([outlet = state_->outlet, answer = std::move(answer)] {
      for (int done = 1; done <= 3; ++done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        outlet->event("health", "{\"done\":" + std::to_string(done) + ",\"total\":3}");
      }
      answer(Reply{R"({"verdict":"healthy","tried":3})"});
    }).detach();
  } else {
    answer(Refusal{"Command " + std::string(name) + " not found"});
  }
}

}  // namespace dm::command
