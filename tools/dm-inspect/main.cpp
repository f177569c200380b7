#include <cstring>
#include <map>

#include "commands.hpp"

using namespace dm::inspect;

int main(int argc, char** argv) {
  static const std::map<std::string_view, int (*)(const Args&)> commands = {
      {"partitions", cmd_partitions},
      {"read", cmd_read},
      {"source", cmd_source},
  };
  if (argc < 2 || !commands.contains(argv[1])) {
    std::fprintf(stderr, "usage: dm-inspect COMMAND ARGS...\ncommands:");
    for (const auto& [name, fn] : commands) std::fprintf(stderr, " %.*s", static_cast<int>(name.size()), name.data());
    std::fprintf(stderr, "\n");
    return 2;
  }
  Args args(argv + 2, argv + argc);
  return commands.at(argv[1])(args);
}
