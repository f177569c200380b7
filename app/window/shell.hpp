// The program's window: GTK 3 and a WebKitGTK view showing the embedded page.
#pragma once

#include <string>

namespace dm::window {

// The window will not open for a reason found before anything of it exists: `line` goes to
// standard error after "could not open the Dunmarrow window: ", and, where a display can be
// reached and no test drives the program, a dialog of plain GTK (no web content) shows
// `headline` and `details` until it is closed. Returns 101.
int refuse_window(const std::string& line, const std::string& headline, const std::string& details);

// Opens the window and runs until it is closed. Returns the process's exit code: 0 after a
// normal close, 101 when the window cannot be opened (the reason is on standard error).
int run_window();

}  // namespace dm::window
