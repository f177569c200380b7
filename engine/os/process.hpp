// Starting another program (the desktop's opener, the file manager) and leaving it to run.
#pragma once

#include <string>
#include <vector>

#include "../io_error.hpp"

namespace dm::os {

// How a program is started. The environment is this process's own unless one is given; the
// window sets it when the program runs as root and must start the desktop user's programs
// with that user's session.
struct ProgramStart {
  const std::vector<std::string>* environment = nullptr;  // "NAME=value" entries
};

// Starts `program`, looked up in PATH, with exactly these arguments (each one argument, no
// shell in between), standard streams inherited. Does not wait for it; a thread of its own
// collects its exit so that it leaves no zombie. A program that cannot be started gives the
// errno of the attempt (ENOENT when it is not installed).
IoStatus start_program(const std::string& program, const std::vector<std::string>& args,
                       const ProgramStart& how = {});

}  // namespace dm::os
