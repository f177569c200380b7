// Handing the rest of a root-started program to the person at the desktop: once the disk helper
// runs, the window and everything it writes belong to that user, not to root.
#pragma once

#include "../io_error.hpp"
#include "desktop_user.hpp"

namespace dm::os {

// Supplementary groups, group, then user, for good (root cannot be taken back); then an
// environment built anew from desktop_user_environment's allow-list, and nothing else of root's:
// no GNUPGHOME, SSH_AUTH_SOCK, SUDO_*, LD_LIBRARY_PATH, XDG_*_DIRS or XDG_*_HOME reach the
// window or the processes it starts. An XAUTHORITY that the user may not read (root's own) is
// left out too: the display's library then looks in the user's home. Call it before any other
// thread that reads the environment starts.
IoStatus become_session_user(const DesktopUser& user, const EnvLookup& env);

}  // namespace dm::os
