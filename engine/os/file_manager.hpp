// The desktop's file manager, asked over the session bus to show a file with it selected in its
// folder (org.freedesktop.FileManager1.ShowItems, which the usual Linux file managers serve).
#pragma once

#include <chrono>
#include <string>

#include "../io_error.hpp"

namespace dm::os {

// An error when the path has no file URI (it is not absolute), when there is no session bus
// (none named by DBUS_SESSION_BUS_ADDRESS or at $XDG_RUNTIME_DIR/bus: the bus is never
// launched for the call) or when no file manager answers within the timeout.
IoStatus show_in_file_manager(const std::string& path, std::chrono::milliseconds timeout);

}  // namespace dm::os
