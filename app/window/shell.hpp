// The program's window: GTK 3 and a WebKitGTK view showing the embedded page.
#pragma once

namespace dm::window {

// Opens the window and runs until it is closed. Returns the process's exit code: 0 after a
// normal close, 101 when the window cannot be opened (the reason is on standard error).
int run_window();

}  // namespace dm::window
