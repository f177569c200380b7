// Starting another program (the desktop's opener, the file manager) and leaving it to run.
#pragma once

#include <spawn.h>

#include <chrono>
#include <string>
#include <vector>

#include "../io_error.hpp"

namespace dm::os {

struct DesktopUser;

// How a program is started. The environment is this process's own unless one is given; when
// the program runs as root, programs for the person at the desktop are started as that user
// with that user's environment.
struct ProgramStart {
  const std::vector<std::string>* environment = nullptr;  // "NAME=value" entries
  // Set: the child takes on this user (groups, group, user) before its exec, and the program is
  // looked up in the PATH of `environment` (or a plain system PATH), not in ours.
  const DesktopUser* user = nullptr;
};

// Starts `program`, looked up in PATH, with exactly these arguments (each one argument, no
// shell in between), standard streams inherited. Does not wait for it; a thread of its own
// collects its exit so that it leaves no zombie. A program that cannot be started gives the
// errno of the attempt (ENOENT when it is not installed).
IoStatus start_program(const std::string& program, const std::vector<std::string>& args,
                       const ProgramStart& how = {});

// Starts it the same way and waits at most `timeout` for it to end: its exit status (128 + the
// signal's number when a signal ended it). One still running then is killed, and the answer is
// an error.
IoResult<int> run_program(const std::string& program, const std::vector<std::string>& args, const ProgramStart& how,
                          std::chrono::milliseconds timeout);

// Spawn attributes for a child that starts with an empty signal mask and every signal at its
// default: it must not inherit a mask that blocks what it relies on, nor our handlers. 0 or the
// errno of posix_spawnattr_init; the caller destroys the attributes.
int init_clean_spawnattr(posix_spawnattr_t& attr);

}  // namespace dm::os
