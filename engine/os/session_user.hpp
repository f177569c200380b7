// Handing the rest of a root-started program to the person at the desktop: once the disk helper
// runs, the window and everything it writes belong to that user, not to root.
#pragma once

#include "../io_error.hpp"
#include "desktop_user.hpp"

namespace dm::os {

// Supplementary groups, group, then user, for good (root cannot be taken back); then the user's
// own environment: HOME, USER, LOGNAME, SHELL, PATH, their runtime folder and session bus
// (desktop_user_environment), and no XDG_*_HOME of root's, so the user's own folders are used.
// Call it before any other thread that reads the environment starts.
IoStatus become_session_user(const DesktopUser& user, const EnvLookup& env);

}  // namespace dm::os
