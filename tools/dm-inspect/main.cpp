/*
 * Runs the command named by the first argument with the remaining arguments and returns its
 * status; a missing or unknown command lists every registered name and exits 2.
 */
#include "commands.hpp"

using namespace dm::inspect;

int main(int argc, char** argv) {
  const auto& commands = command_table();
  if (argc < 2 || !commands.contains(argv[1])) {
    std::fprintf(stderr, "usage: dm-inspect COMMAND ARGS...\ncommands:");
    for (const auto& [name, fn] : commands) std::fprintf(stderr, " %.*s", static_cast<int>(name.size()), name.data());
    std::fprintf(stderr, "\n");
    return 2;
  }
  Args args(argv + 2, argv + argc);
  return commands.at(argv[1])(args);
}
