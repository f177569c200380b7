// Every command the page can call, by its exact name. A new command is one entry here and its
// handler in handlers/.
#pragma once

#include <span>
#include <string_view>

#include "command_context.hpp"

namespace dm::command {

struct CommandEntry {
  std::string_view name;
  Handler handler;
};

std::span<const CommandEntry> command_table();

// The entry whose name equals name byte for byte (case and blanks count), or none.
const CommandEntry* find_command(std::string_view name);

}  // namespace dm::command
