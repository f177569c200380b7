/*
 * Shows a file in the desktop's file manager over D-Bus. The path becomes a file URI, a session
 * bus address is found without letting GLib start a bus, and a private connection to it sends the
 * ShowItems call. The connection is closed and released on success and on failure alike, so
 * nothing outlives the call.
 */
#include "file_manager.hpp"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

namespace dm::os {
namespace {

// Takes ownership of err and frees it; with no GError, the message ends in "failed".
std::unexpected<IoError> g_fail(GError* err, const char* what) {
  std::string text = std::string(what) + ": " + (err != nullptr ? err->message : "failed");
  if (err != nullptr) g_error_free(err);
  return io_fail(IoKind::Other, std::move(text));
}

// The session bus's address, only where the session has one running: GLib would otherwise try
// to launch a bus of its own for the call.
std::optional<std::string> session_bus_address() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // An empty variable counts as unset, so the runtime folder's socket is tried next.
  if (address != nullptr && *address != '\0') return std::string(address);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return std::nullopt;
  std::string socket = std::string(runtime) + "/bus";
  struct stat st {};
  // Only an existing socket counts; anything else at that path gives no address.
  if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string out = std::string("unix:path=") + escaped;
  g_free(escaped);
  return out;
}

}  // namespace

IoStatus show_in_file_manager(const std::string& path, std::chrono::milliseconds timeout) {
  GError* err = nullptr;
  // Fails, and sets err, for a relative path.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &err);
  if (uri == nullptr) return g_fail(err, "no file URI for the path");
  std::string uri_text = uri;
  g_free(uri);

  auto address = session_bus_address();
  if (!address) return io_fail(IoKind::NotFound, "no session bus");
  // A private connection that sends the bus Hello itself, not GLib's shared session connection.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &err);
  if (bus == nullptr) return g_fail(err, "session bus");

  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&items, "s", uri_text.c_str());
  // The "(ass)" tuple is the URIs and an empty startup id; g_variant_new consumes the builder.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
      static_cast<gint>(timeout.count()), nullptr, &err);
  // Closed before the reply is checked, so a failed call still frees the connection.
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return g_fail(err, "file manager");
  g_variant_unref(reply);
  return {};
}

}  // namespace dm::os
