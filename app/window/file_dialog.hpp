// The native file and folder picker the page opens through the bridge.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

namespace dm::window {

struct DialogResult {
  std::optional<std::string> path;  // nothing when the user cancelled
  std::string error;                // not empty when the chosen path cannot be handed to the page
};

// Opens the picker for `options` ({directory, title, filters: [{name, extensions}]}, every
// key optional) over `parent` and calls `done` once, on the main thread, when it closes.
void open_file_dialog(GtkWindow* parent, const nlohmann::ordered_json& options,
                      std::function<void(DialogResult)> done);

// The pattern a filter's extension stands for: "*" is every file, anything else the files
// ending in "." and the extension in any letter case ("IMG" as well as "img").
std::string extension_pattern(const std::string& extension);

}  // namespace dm::window
