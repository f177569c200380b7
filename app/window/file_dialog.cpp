#include "app/window/file_dialog.hpp"

#include <memory>
#include <utility>

namespace dm::window {
namespace {

struct Pending {
  GtkFileChooserNative* dialog;
  std::function<void(DialogResult)> done;
};

std::string text_or(const nlohmann::ordered_json& options, const char* key, std::string fallback) {
  const auto it = options.find(key);
  return it != options.end() && it->is_string() ? it->get<std::string>() : fallback;
}

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  DialogResult result;
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (name != nullptr) {
      // The page and the commands speak JSON, which holds only UTF-8 text. A Linux name that
      // is not UTF-8 cannot make the round trip unchanged, and a changed path would name
      // another file or none.
      if (g_utf8_validate(name, -1, nullptr))
        result.path = name;
      else
        result.error = "the chosen path is not UTF-8 text and cannot be used";
      g_free(name);
    }
  }
  g_object_unref(pending->dialog);
  pending->done(std::move(result));
}

}  // namespace

std::string extension_pattern(const std::string& extension) {
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (const char c : extension) {
    const auto u = static_cast<unsigned char>(c);
    if (g_ascii_isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(g_ascii_tolower(c));
      pattern += static_cast<char>(g_ascii_toupper(c));
      pattern += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\' || u < 0x20) {
      // A glob character in an extension matches only itself.
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

void open_file_dialog(GtkWindow* parent, const nlohmann::ordered_json& options,
                      std::function<void(DialogResult)> done) {
  const auto empty = nlohmann::ordered_json::object();
  const auto& given = options.is_object() ? options : empty;
  const auto directory_key = given.find("directory");
  const bool directory = directory_key != given.end() && directory_key->is_boolean() && directory_key->get<bool>();
  const std::string title = text_or(given, "title", "");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), parent, directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
      nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  // Left alone, GTK opens on "Recent", where a typed path goes nowhere and no folder can be
  // chosen: the user's home folder is a place both to look from and to type a path in.
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), g_get_home_dir());

  const auto filters = given.find("filters");
  if (!directory && filters != given.end() && filters->is_array()) {
    for (const auto& f : *filters) {
      if (!f.is_object()) continue;
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, text_or(f, "name", "").c_str());
      const auto extensions = f.find("extensions");
      if (extensions != f.end() && extensions->is_array())
        for (const auto& e : *extensions)
          if (e.is_string()) gtk_file_filter_add_pattern(filter, extension_pattern(e.get<std::string>()).c_str());
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);  // takes the filter
    }
  }

  auto* pending = new Pending{dialog, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace dm::window
