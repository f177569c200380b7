// Starting the disk helper: its standard input is our socket's other end (pkexec passes no other
// descriptor on), its output goes nowhere, its errors to ours. Started either directly (the
// program already runs as root) or through a launcher that asks for the rights (pkexec).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "../io_error.hpp"
#include "message_socket.hpp"

namespace dm::os {

// Whether this process runs as root (its effective uid is 0).
bool process_is_root();

// The folder of this process's own executable (the helper is installed beside it).
std::optional<std::string> own_program_folder();

struct HelperProcess {
  pid_t pid = -1;
  MessageSocket socket;  // our end
};

// `launcher` empty: the helper itself is started, with an empty environment. Otherwise the
// launcher, looked up in PATH, is started with the helper's path as its one argument and this
// process's environment (the launcher needs it to reach the desktop's password prompt; pkexec
// gives the helper a clean one of its own).
IoResult<HelperProcess> start_helper_process(const std::string& helper, const std::string& launcher);

// Waits for the process to end: its exit code, or 128 + the signal that ended it.
int wait_for_exit(pid_t pid);

}  // namespace dm::os
