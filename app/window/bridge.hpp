// The shell's side of window.__DUNMARROW_BRIDGE__: it injects the page's half, takes the
// page's messages and routes them to the dispatcher, the picker and the window.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "app/command/dispatcher.hpp"
#include "app/window/main_window.hpp"
#include "app/window/page_channel.hpp"

namespace dm::window {

class Bridge {
 public:
  // With `automation`, a dialog call carrying "pick" is answered with it, no dialog shown, as
  // the user's own pick (the test drivers' stand-in for a person at the picker).
  Bridge(WebKitWebView* view, PageChannel& channel, command::Dispatcher& dispatcher, MainWindow& window,
         bool automation);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The page's half of the bridge, as it is injected.
  static std::string page_script();

 private:
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  void handle(const std::string& text);

  WebKitWebView* view_;
  PageChannel& channel_;
  command::Dispatcher& dispatcher_;
  MainWindow& window_;
  bool automation_;
};

}  // namespace dm::window
