// dm-inspect: a test tool, not the product. Each subcommand prints JSON lines that tests and
// benchmarks compare with independent tools. A subcommand lives in its own file and registers
// itself with a static `Command` object.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io_error.hpp"

namespace dm::inspect {

using Args = std::vector<std::string>;
using Json = nlohmann::ordered_json;
using CommandFn = int (*)(const Args&);

inline std::map<std::string_view, CommandFn>& command_table() {
  static std::map<std::string_view, CommandFn> table;
  return table;
}

struct Command {
  Command(std::string_view name, CommandFn fn) { command_table()[name] = fn; }
};

// One JSON object per line on standard output. Invalid UTF-8 in names is replaced, never fatal.
inline void print_line(const Json& j) {
  std::string s = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputc('\n', stdout);
}

inline int fail(std::string_view what, const IoError& e) {
  std::fprintf(stderr, "dm-inspect: %.*s: %s\n", static_cast<int>(what.size()), what.data(), e.text().c_str());
  return 1;
}

}  // namespace dm::inspect
