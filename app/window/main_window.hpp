// The one window: undecorated, with resize edges of its own, holding the web view.
#pragma once

#include <gtk/gtk.h>

namespace dm::window {

class MainWindow {
 public:
  // Creates the window around `view`; closing it ends the GTK main loop.
  explicit MainWindow(GtkWidget* view);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  GtkWindow* gtk() const { return GTK_WINDOW(window_); }

  // Shows the window centred, then shrinks it to its monitor's work area where it is larger.
  void show();

  void minimize();
  void toggle_maximize();
  void close();
  // Moves the window with the pointer while the left button that went down on the page is
  // still held; does nothing otherwise.
  void start_dragging();

 private:
  static gboolean on_view_button(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);

  GtkWidget* window_;
  GtkWidget* edges_[4];
  bool left_down_ = false;
  guint32 left_down_time_ = 0;
};

// Shrinks `window` to the work area of its monitor where it is larger and then centres it
// there. Every failure on the way leaves the window as it is.
void fit_to_work_area(GtkWindow* window);

}  // namespace dm::window
