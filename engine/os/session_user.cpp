#include "session_user.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace dm::os {

IoStatus become_session_user(const DesktopUser& user, const EnvLookup& env) {
  // Made while the program can still read root's view of the user's runtime folder.
  const std::vector<std::string> environment = desktop_user_environment(user, env);
  if (int err = become_desktop_user(user); err != 0) return os_fail(err);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
                           "DBUS_SESSION_BUS_ADDRESS", "MAIL"})
    ::unsetenv(name);
  for (const std::string& entry : environment) {
    const size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    if (::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1) != 0) return os_fail(errno);
  }
  return {};
}

}  // namespace dm::os
