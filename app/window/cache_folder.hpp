// The cache folder of the window and of every process it starts, the web process among them.
//
// WebKit binds the user's cache folder (XDG_CACHE_HOME, else ~/.cache) writable into the web
// process's sandbox, and other programs load code and shaders from that folder. So the program
// gives its processes a folder of its own there, ~/.cache/dunmarrow, and the web process, which
// decodes a hostile disk's pictures, reaches nothing of the user's other caches.
#pragma once

#include <optional>
#include <string>

namespace dm::window {

// Makes (mode 0700) or opens CACHE/dunmarrow, CACHE being $XDG_CACHE_HOME when it is absolute,
// else $HOME/.cache (made 0700 when missing, as the desktop would), and sets XDG_CACHE_HOME to
// it. What stands at that name must be a folder of this user's, never a link: anything else
// is refused, and a new private folder under the temporary folder takes its place for this
// run, with a warning on standard error. Returns the folder, or nothing when even that could not be made. Call it
// before GTK or GLib first ask for the cache folder (GLib keeps the first answer).
std::optional<std::string> use_own_cache_folder();

}  // namespace dm::window
