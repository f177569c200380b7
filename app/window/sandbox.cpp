#include "app/window/sandbox.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

#include <glib.h>

namespace dm::window {
namespace {

// The paths WebKit was built with: it looks nowhere else.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";
constexpr const char* kDbusProxy = "/usr/bin/xdg-dbus-proxy";

std::string trimmed(const char* text) {
  std::string s = text != nullptr ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

bool sandbox_turned_off() {
  const char* value = std::getenv(kSandboxOffVariable);
  return value != nullptr && std::strcmp(value, "0") != 0;
}

std::optional<std::string> sandbox_unavailable() {
  if (!g_file_test(kBubblewrap, G_FILE_TEST_IS_EXECUTABLE))
    return std::string(kBubblewrap) + " is missing (the bubblewrap package)";
  if (!g_file_test(kDbusProxy, G_FILE_TEST_IS_EXECUTABLE))
    return std::string(kDbusProxy) + " is missing (the xdg-dbus-proxy package)";
  // Every namespace the web process gets: where user namespaces are switched off, or a
  // container's seccomp filter refuses them, this fails the way the real launch would.
  const char* argv[] = {kBubblewrap, "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev",
                        "--unshare-all", "--die-with-parent", "true", nullptr};
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const gboolean spawned =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_CLOEXEC_PIPES), nullptr, nullptr,
                   nullptr, &err, &status, &error);
  if (!spawned) {
    std::string why = std::string(kBubblewrap) + " could not be started: " + (error != nullptr ? error->message : "");
    if (error != nullptr) g_error_free(error);
    g_free(err);
    return why;
  }
  const bool ok = g_spawn_check_wait_status(status, nullptr);
  std::string text = trimmed(err);
  g_free(err);
  if (ok) return std::nullopt;
  return "bubblewrap cannot make the namespaces of the sandbox" + (text.empty() ? std::string() : ": " + text);
}

}  // namespace dm::window
