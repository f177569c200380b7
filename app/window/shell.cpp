#include "app/window/shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/command/dispatcher.hpp"
#include "app/window/bridge.hpp"
#include "app/window/cache_folder.hpp"
#include "app/window/config.hpp"
#include "app/window/main_window.hpp"
#include "app/window/page_channel.hpp"
#include "app/window/sandbox.hpp"
#include "app/window/web_view.hpp"

namespace dm::window {
namespace {

bool automation_asked() {
  const char* value = std::getenv(kAutomationVariable);
  return value != nullptr && std::string(value) == "1";
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer channel) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<PageChannel*>(channel)->new_document();
}

// Why the window will not open, in a dialog of plain GTK (no web content). A dialog nobody can
// answer would hang a test: under automation the callers write the line on standard error alone.
void show_refusal(const std::string& headline, const std::string& details) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                             headline.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", details.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(kProductName).c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void refuse_unsandboxed(const std::string& why, bool automation) {
  std::fprintf(stderr, "could not open the %s window: the sandbox of the web process cannot start: %s\n",
               std::string(kProductName).c_str(), why.c_str());
  if (automation) return;
  const std::string product(kProductName);
  show_refusal(product + " cannot show the disk's files safely",
               "The pictures and files read from the disk are shown only inside a sandbox, and the sandbox "
               "cannot start on this computer: " + why + ".\n\nInstall the bubblewrap and xdg-dbus-proxy packages "
               "and allow user namespaces, then open " + product + " again.");
}

}  // namespace

int refuse_window(const std::string& line, const std::string& headline, const std::string& details) {
  std::fprintf(stderr, "could not open the %s window: %s\n", std::string(kProductName).c_str(), line.c_str());
  std::fflush(stderr);
  if (automation_asked()) return 101;
  // Only GTK's own widgets: nothing of the page is loaded, no web process starts.
  g_set_prgname("dunmarrow");
  if (gtk_init_check(nullptr, nullptr))
    show_refusal(headline, details);
  else
    std::fprintf(stderr, "(no display to show this in a dialog)\n");
  return 101;
}

int run_window() {
  const bool automation = automation_asked();
  if (!automation) {
    // WebKit opens a remote inspector to whoever these name, which would reach the page and
    // its bridge: a normal start listens to nobody.
    g_unsetenv("WEBKIT_INSPECTOR_SERVER");
    g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
  // The web process paints the page on the CPU (WebKit's own switch, read by the web process it
  // starts; whoever sets it otherwise keeps their choice). Painted on the GPU, where that GPU is
  // Mesa's software one (no GPU, a virtual machine, a remote desktop, a live system), the GPU's
  // caches are the web process's own memory: browsing a photo folder held some 160 MB more from
  // its first screens on, and drew the grid slower. Set here, before any thread reads the
  // environment. Turning acceleration off altogether (the NEVER policy) saved more but left
  // WebDriver's screenshots hanging after a click.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  if (!use_own_cache_folder())
    return refuse_window("no cache folder of its own could be made for the web process",
                         std::string(kProductName) + " cannot open its window",
                         "No cache folder of its own could be made, neither in your home folder nor in the "
                         "temporary folder. Free some space or fix those folders' rights, then open it again.");
  g_set_prgname("dunmarrow");
  g_set_application_name(std::string(kProductName).c_str());

  // The program reads no command line: GTK sees none either.
  char name[] = "dunmarrow";
  char* arguments[] = {name, nullptr};
  int count = 1;
  char** argv = arguments;
  GError* error = nullptr;
  if (!gtk_init_with_args(&count, &argv, nullptr, nullptr, nullptr, &error)) {
    const char* display = g_getenv("DISPLAY");
    std::string reason = error != nullptr && error->message != nullptr && *error->message != '\0'
                             ? std::string(error->message)
                             : "cannot open display: " + std::string(display != nullptr ? display : "");
    std::fprintf(stderr, "could not open the %s window: %s\n", std::string(kProductName).c_str(), reason.c_str());
    if (error != nullptr) g_error_free(error);
    return 101;
  }

  // The web process decodes pictures read from a damaged, possibly hostile disk: it never runs
  // outside its sandbox unless the user turned the sandbox off with WebKit's own switch.
  if (sandbox_turned_off()) {
    std::fprintf(stderr, "warning: %s is set: the web process runs without its sandbox\n", kSandboxOffVariable);
  } else if (auto why = sandbox_unavailable()) {
    refuse_unsandboxed(*why, automation);
    return 101;
  }

  // These live until the process ends: job threads may still send events after the loop.
  WebKitWebView* view = create_web_view(automation);
  auto* window = new MainWindow(GTK_WIDGET(view));
  auto* channel = new PageChannel(view);
  auto* dispatcher = new command::Dispatcher(*channel);
  dispatcher->bind_writes_to_choices();
  new Bridge(view, *channel, *dispatcher, *window, automation);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), channel);

  webkit_web_view_load_uri(view, std::string(kStartUri).c_str());
  window->show();
  gtk_widget_grab_focus(GTK_WIDGET(view));
  gtk_main();
  return 0;
}

}  // namespace dm::window
