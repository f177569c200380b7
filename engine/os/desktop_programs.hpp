// The programs Dunmarrow starts for the person at the desktop (the opener, the file manager),
// and who they run as. Not root: as this process, as always. Root with a desktop user (pkexec,
// sudo): as that user, with that user's environment, and the file manager is asked by a
// `gdbus` started as the user, so that root never speaks on the user's session bus. Root
// without one: nothing is started.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../io_error.hpp"
#include "desktop_user.hpp"
#include "process.hpp"

namespace dm::os {

// The machine's way of starting programs; tests pass one that notes what it was asked.
struct ProgramStarter {
  std::function<IoStatus(const std::string&, const std::vector<std::string>&, const ProgramStart&)> start =
      [](const std::string& p, const std::vector<std::string>& a, const ProgramStart& how) {
        return start_program(p, a, how);
      };
  std::function<IoResult<int>(const std::string&, const std::vector<std::string>&, const ProgramStart&,
                              std::chrono::milliseconds)>
      run = run_program;
  // The file manager over this process's own session bus.
  std::function<IoStatus(const std::string&, std::chrono::milliseconds)> show_here;
};

class DesktopPrograms {
 public:
  // `env` is the program's environment; the user's one is made from it once, here.
  DesktopPrograms(DesktopUserLookup who, const EnvLookup& env, ProgramStarter starter = {});

  // The program with exactly these arguments, not waited for.
  IoStatus start(const std::string& program, const std::vector<std::string>& args) const;
  // The file manager shows `path` selected in its folder; waits at most `timeout`. An error when
  // it could not (the caller then opens the folder).
  IoStatus show_item(const std::string& path, std::chrono::milliseconds timeout) const;

  // The arguments of `gdbus` that ask the session's file manager to show `uri`.
  static std::vector<std::string> show_items_call(const std::string& uri);

 private:
  IoStatus refusal() const;

  DesktopUserLookup who_;
  std::vector<std::string> user_env_;
  ProgramStarter starter_;
};

// This process's: the desktop user looked up from its effective uid and environment, once.
const DesktopPrograms& desktop_programs();

}  // namespace dm::os
