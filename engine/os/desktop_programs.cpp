/*
 * Starts programs for the person at the desktop and asks their file manager to show an item,
 * deciding from `who_` whether to run as this process, as the desktop user, or not at all. The
 * constructor builds the user's environment once, and `start` and `show_item` then make the same
 * checks in the same order (not root, then no user) before handing the starter an environment and
 * account that live in this object. As root, `show_item` builds a `gdbus` call with
 * `show_items_call` and judges success by its exit status. `desktop_programs` keeps one instance
 * for the whole process.
 */
#include "desktop_programs.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include "file_manager.hpp"

namespace dm::os {
namespace {

// Nothing when GLib cannot turn the path into a file URI; the GLib string is copied and freed, so
// the caller holds only a std::string.
std::optional<std::string> file_uri(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return std::nullopt;
  std::string out = uri;
  g_free(uri);
  return out;
}

// Matches by prefix, so the prefix must end in "=" for "FOO" not to match "FOOBAR=…".
bool has_entry(const std::vector<std::string>& env, const std::string& prefix) {
  for (const std::string& e : env) {
    if (e.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

DesktopPrograms::DesktopPrograms(DesktopUserLookup who, const EnvLookup& env, ProgramStarter starter)
    : who_(std::move(who)), starter_(std::move(starter)) {
  // Left empty without a user: as root `start` and `show_item` refuse before reaching it, and off
  // root they never use it.
  if (who_.user) user_env_ = desktop_user_environment(*who_.user, env);
  // A starter given without `show_here` gets the default, so `show_item` off root always has
  // something to call.
  if (!starter_.show_here) starter_.show_here = show_in_file_manager;
}

// `problem` is empty when nobody but root was named, hence the general reason.
IoStatus DesktopPrograms::refusal() const {
  // EPERM's code ("access-denied"), with the reason in words.
  std::string why = who_.problem.empty() ? "neither PKEXEC_UID nor SUDO_UID names a user other than root"
                                         : who_.problem;
  return io_fail(IoKind::PermissionDenied,
                 "Dunmarrow runs as root and starts no program as root, but cannot tell who sits at the desktop: " +
                     why);
}

IoStatus DesktopPrograms::start(const std::string& program, const std::vector<std::string>& args) const {
  if (!who_.running_as_root) return starter_.start(program, args, {});
  if (!who_.user) return refusal();
  // The pointers point into this object, so they stay valid for as long as it lives.
  return starter_.start(program, args, ProgramStart{&user_env_, &*who_.user});
}

std::vector<std::string> DesktopPrograms::show_items_call(const std::string& uri) {
  // The array in GVariant's own text form, so no character of the path can change its meaning.
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&items, "s", uri.c_str());
  GVariant* value = g_variant_ref_sink(g_variant_builder_end(&items));
  gchar* text = g_variant_print(value, FALSE);
  std::string array = text;
  g_free(text);
  g_variant_unref(value);
  // The last argument is ShowItems' second parameter, an empty startup id.
  return {"call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
          "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems", array, "''"};
}

IoStatus DesktopPrograms::show_item(const std::string& path, std::chrono::milliseconds timeout) const {
  if (!who_.running_as_root) return starter_.show_here(path, timeout);
  if (!who_.user) return refusal();
  const auto uri = file_uri(path);
  if (!uri) return io_fail(IoKind::InvalidInput, "no file URI for the path");
  // gdbus would launch a bus of its own where the session has none.
  if (!has_entry(user_env_, "DBUS_SESSION_BUS_ADDRESS=")) return io_fail(IoKind::NotFound, "no session bus");
  // Waits at most `timeout`; a failure to run is passed on as it is, and any nonzero exit of gdbus
  // counts as not shown.
  auto status = starter_.run("gdbus", show_items_call(*uri), ProgramStart{&user_env_, &*who_.user}, timeout);
  if (!status) return std::unexpected(status.error());
  if (*status != 0) return io_fail(IoKind::Other, "the file manager did not show the item");
  return {};
}

const DesktopPrograms& desktop_programs() {
  // Built on the first call only: the effective uid and the environment are read then, and later
  // changes are not seen.
  static const DesktopPrograms programs(find_desktop_user(::geteuid(), process_env()), process_env());
  return programs;
}

}  // namespace dm::os
