#include "session_user.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace dm::os {

IoStatus become_session_user(const DesktopUser& user, const EnvLookup& env) {
  // Made while the program can still read root's view of the user's runtime folder.
  const std::vector<std::string> environment = desktop_user_environment(user, env);
  if (int err = become_desktop_user(user); err != 0) return os_fail(err);
  if (::clearenv() != 0) return os_fail(ENOMEM);
  for (const std::string& entry : environment) {
    const size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = entry.substr(0, eq);
    const std::string value = entry.substr(eq + 1);
    // Asked as the user now: root's file would only make the display refuse the connection.
    if (name == "XAUTHORITY" && ::faccessat(AT_FDCWD, value.c_str(), R_OK, AT_EACCESS) != 0) continue;
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) return os_fail(errno);
  }
  return {};
}

}  // namespace dm::os
