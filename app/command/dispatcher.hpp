// The command interface of the page, independent of any window toolkit: a command name and its
// JSON argument object in, exactly one answer out, progress events to an outlet. The window
// plugs it into its web view and build/dm-cmd into standard input and output; both use this
// same code, state and job runtime.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace dm::command {

using Json = nlohmann::ordered_json;

// The three ways a call ends. The texts are ready for the wire: a reply value or a
// CommandError object as compact JSON, or the shell's own plain-text refusal.
struct Reply {
  std::string json;
};
struct Rejection {
  std::string json;  // {"code":...,"detail":...}
};
struct Refusal {
  std::string text;  // "Command X not found", "invalid args `key` for command `name`: ..."
};
using Answer = std::variant<Reply, Rejection, Refusal>;

// Called exactly once per call, from whichever thread finished it (the caller's own for the
// short commands and refusals, a job's thread otherwise).
using AnswerFn = std::function<void(Answer)>;

// Where events go. Jobs call it from their own threads; an outlet delivers them in the order it
// receives them and through the same queue as the answers it is given, so that a job's last
// event reaches the page before the job's reply.
class Outlet {
 public:
  virtual ~Outlet() = default;
  virtual void event(std::string_view name, std::string payload_json) = 0;
};

struct CommandEnv;  // the machine the commands work on (disk host, pass-through, file manager)

class Dispatcher {
 public:
  // The real machine.
  explicit Dispatcher(Outlet& outlet);
  Dispatcher(Outlet& outlet, std::shared_ptr<const CommandEnv> env);
  // Does not wait for running jobs: a program that closes while a copy runs just ends.
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Routes one call. Short commands and refusals are answered before this returns; the long
  // ones are handed to the job runtime and answered later. Never blocks on a disk.
  void dispatch(std::string_view name, const Json& args, AnswerFn answer);

  // The window's page may have files written only where the user chose: below a folder picked
  // in the window's dialog (noted with note_chosen_folder) or in the program's own folders.
  // Without this call (dm-cmd, run by the user) the commands write where they are told.
  void bind_writes_to_choices();
  void note_chosen_folder(const std::string& folder);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace dm::command
