/*
 * Maps each command name to its handler in a fixed table. find_command searches that table
 * linearly, and command_table hands out the same entries in their listed order.
 */
#include "command_table.hpp"

#include "handlers/handlers.hpp"

namespace dm::command {
namespace {

constexpr CommandEntry kCommands[] = {
    {"disks", handle_disks},
    {"targets", handle_targets},
    {"free_space", handle_free_space},
    {"check_health", handle_check_health},
    {"start_copy", handle_start_copy},
    {"existing_copy", handle_existing_copy},
    {"analyze", handle_analyze},
    {"folder", handle_folder},
    {"preview", handle_preview},
    {"save", handle_save},
    {"write_report", handle_write_report},
    {"stop", handle_stop},
    {"about", handle_about},
    {"selection", handle_selection},
    {"select", handle_select},
    {"open_path", handle_open_path},
    {"show_path", handle_show_path},
};

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }

// Compares names byte for byte; if a name were listed twice, the first entry would always win.
const CommandEntry* find_command(std::string_view name) {
  for (const CommandEntry& c : kCommands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace dm::command
