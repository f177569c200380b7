// Whether WebKit's web-process sandbox can run here. The web process decodes the pictures
// read from the damaged disk, so it only ever runs inside bubblewrap's namespaces.
#pragma once

#include <optional>
#include <string>

namespace dm::window {

// WebKit's own switch for running the web process unconfined; set only by someone who chose
// to take that risk.
inline constexpr const char* kSandboxOffVariable = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";

// Why the sandbox cannot start (bubblewrap or the D-Bus proxy missing, or bubblewrap unable
// to make its namespaces, with its own message), or nothing when it can. Runs bubblewrap once,
// the way WebKit tries it inside containers, as the user who runs the window.
std::optional<std::string> sandbox_unavailable();

// True when the user turned the sandbox off with WebKit's switch.
bool sandbox_turned_off();

}  // namespace dm::window
