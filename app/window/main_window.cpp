/*
 * Builds the one undecorated toplevel with the web view inside an overlay, plus four input-only
 * strips along its border. The strips set resize cursors and start window-manager resize drags.
 * on_view_button records whether the left button is down on the page and when it went down, and
 * start_dragging reads those two fields to begin a move drag. on_state hides the strips while the
 * window is maximised or full screen. show realises the window before fit_to_work_area, which
 * needs its GdkWindow.
 */
#include "app/window/main_window.hpp"

#include <algorithm>
#include <string>

#include "app/window/config.hpp"

namespace dm::window {
namespace {

// The band along the window's border that resizes it, and how far from a corner the band
// resizes both ways. The window has no frame of its own, so these stand in for it.
constexpr int kEdge = 5;
constexpr int kCorner = 16;

enum Side { kTop, kBottom, kLeft, kRight };

// For example, on the top strip of a 1280-wide window, along 10 gives north-west, 1270 (at least
// 1264) gives north-east, and 600 gives north. start is tested first, so on a border shorter than
// two corners an overlap counts as the start.
GdkWindowEdge edge_at(Side side, int along, int length) {
  const bool start = along < kCorner;
  const bool end = along >= length - kCorner;
  switch (side) {
    case kTop:
      return start ? GDK_WINDOW_EDGE_NORTH_WEST : end ? GDK_WINDOW_EDGE_NORTH_EAST : GDK_WINDOW_EDGE_NORTH;
    case kBottom:
      return start ? GDK_WINDOW_EDGE_SOUTH_WEST : end ? GDK_WINDOW_EDGE_SOUTH_EAST : GDK_WINDOW_EDGE_SOUTH;
    case kLeft:
      return start ? GDK_WINDOW_EDGE_NORTH_WEST : end ? GDK_WINDOW_EDGE_SOUTH_WEST : GDK_WINDOW_EDGE_WEST;
    case kRight:
      return start ? GDK_WINDOW_EDGE_NORTH_EAST : end ? GDK_WINDOW_EDGE_SOUTH_EAST : GDK_WINDOW_EDGE_EAST;
  }
  // Reached only for a value outside the four sides.
  return GDK_WINDOW_EDGE_NORTH;
}

const char* cursor_name(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST: return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH: return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST: return "ne-resize";
    case GDK_WINDOW_EDGE_WEST: return "w-resize";
    case GDK_WINDOW_EDGE_EAST: return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST: return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH: return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST: return "se-resize";
  }
  // Any other edge value keeps the ordinary pointer.
  return "default";
}

Side side_of(GtkWidget* strip) {
  // Reads the side that edge_strip stored on the strip.
  return static_cast<Side>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(strip), "dm-side")));
}

GdkWindowEdge edge_under(GtkWidget* strip, double x, double y) {
  const Side side = side_of(strip);
  GtkWidget* top = gtk_widget_get_toplevel(strip);
  const int width = gtk_widget_get_allocated_width(top);
  const int height = gtk_widget_get_allocated_height(top);
  // Positions along the window's border, whichever strip reports them.
  int wx = 0;
  int wy = 0;
  // A strip's own coordinates span only its few pixels. In toplevel coordinates the corner test
  // measures along the whole border, and the event's doubles are truncated to int.
  gtk_widget_translate_coordinates(strip, top, static_cast<int>(x), static_cast<int>(y), &wx, &wy);
  // Top and bottom strips measure x against the width, and left and right strips measure y against
  // the height.
  return side == kTop || side == kBottom ? edge_at(side, wx, width) : edge_at(side, wy, height);
}

gboolean on_edge_motion(GtkWidget* strip, GdkEventMotion* event, gpointer) {
  GdkWindow* window = gtk_widget_get_window(strip);
  // A strip that is not realised yet has no window to set a cursor on.
  if (window == nullptr) return FALSE;
  GdkCursor* cursor =
      gdk_cursor_new_from_name(gdk_window_get_display(window), cursor_name(edge_under(strip, event->x, event->y)));
  gdk_window_set_cursor(window, cursor);
  // gdk_window_set_cursor keeps its own reference, so ours is dropped. A name the display lacks
  // gives null, which needs no unref.
  if (cursor != nullptr) g_object_unref(cursor);
  return TRUE;
}

gboolean on_edge_press(GtkWidget* strip, GdkEventButton* event, gpointer) {
  // Other buttons, double and triple presses return TRUE as well, so they stop here and never
  // reach the page.
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return TRUE;
  // The window manager takes the root position and the event's time to run the drag.
  gtk_window_begin_resize_drag(GTK_WINDOW(gtk_widget_get_toplevel(strip)), edge_under(strip, event->x, event->y),
                               static_cast<int>(event->button), static_cast<int>(event->x_root),
                               static_cast<int>(event->y_root), event->time);
  return TRUE;
}

GtkWidget* edge_strip(Side side) {
  GtkWidget* strip = gtk_event_box_new();
  // An input-only window: the page shows through, the pointer stops here.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(strip), FALSE);
  gtk_event_box_set_above_child(GTK_EVENT_BOX(strip), TRUE);
  gtk_widget_add_events(strip, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  g_object_set_data(G_OBJECT(strip), "dm-side", GINT_TO_POINTER(side));
  const bool horizontal = side == kTop || side == kBottom;
  // A size of -1 along the border plus FILL alignment stretches the strip over the window's full
  // length.
  gtk_widget_set_size_request(strip, horizontal ? -1 : kEdge, horizontal ? kEdge : -1);
  gtk_widget_set_halign(strip, side == kLeft ? GTK_ALIGN_START : side == kRight ? GTK_ALIGN_END : GTK_ALIGN_FILL);
  gtk_widget_set_valign(strip, side == kTop ? GTK_ALIGN_START : side == kBottom ? GTK_ALIGN_END : GTK_ALIGN_FILL);
  g_signal_connect(strip, "motion-notify-event", G_CALLBACK(on_edge_motion), nullptr);
  g_signal_connect(strip, "button-press-event", G_CALLBACK(on_edge_press), nullptr);
  return strip;
}

}  // namespace

MainWindow::MainWindow(GtkWidget* view) : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
  GtkWindow* window = gtk();
  gtk_window_set_title(window, std::string(kProductName).c_str());
  gtk_window_set_default_size(window, kWidth, kHeight);
  GdkGeometry hints{};
  hints.min_width = kMinWidth;
  hints.min_height = kMinHeight;
  // Only the minimum size is enforced, so the window cannot be shrunk below 1024 by 560.
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_icon_name(window, "dunmarrow");

  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), view);
  // Side values 0 to 3 double as indices into edges_.
  for (int side = kTop; side <= kRight; ++side) {
    edges_[side] = edge_strip(static_cast<Side>(side));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), edges_[side]);
  }
  gtk_container_add(GTK_CONTAINER(window_), overlay);

  // Press and release share one handler, which tells them apart by the event type.
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_view_button), this);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_view_button), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
}

void MainWindow::show() {
  gtk_widget_show_all(window_);
  // fit_to_work_area does nothing until the window is realised, and show_all realises it.
  fit_to_work_area(gtk());
}

void MainWindow::minimize() { gtk_window_iconify(gtk()); }

void MainWindow::toggle_maximize() {
  if (gtk_window_is_maximized(gtk()))
    gtk_window_unmaximize(gtk());
  else
    gtk_window_maximize(gtk());
}

void MainWindow::close() { gtk_window_close(gtk()); }

void MainWindow::start_dragging() {
  // left_down_ is false after a release, or once an earlier drag has taken the pointer.
  if (!left_down_) return;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return;
  int x = 0;
  int y = 0;
  // The position is in root coordinates, as begin_move_drag expects.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // The window manager takes the pointer over; its release never reaches the view.
  left_down_ = false;
  // The stored time of the press lets the window manager match the drag to that press.
  gtk_window_begin_move_drag(gtk(), GDK_BUTTON_PRIMARY, x, y, left_down_time_);
}

gboolean MainWindow::on_view_button(GtkWidget*, GdkEventButton* event, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  if (event->button == GDK_BUTTON_PRIMARY) {
    // Every press type, double presses included, marks the button as down, and only a release
    // clears it.
    self->left_down_ = event->type != GDK_BUTTON_RELEASE;
    self->left_down_time_ = event->time;
  }
  return FALSE;  // the page gets every click as well
}

gboolean MainWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  // A maximised or full-screen window has no border to pull on.
  const bool fixed = (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
  for (GtkWidget* strip : self->edges_) gtk_widget_set_visible(strip, !fixed);
  return FALSE;
}

void fit_to_work_area(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr) return;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window);
  if (monitor == nullptr) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // An empty work area gives no size to fit, so the window is left alone.
  if (area.width <= 0 || area.height <= 0) return;
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  // A window that already fits is neither resized nor moved.
  if (width <= area.width && height <= area.height) return;
  width = std::min(width, area.width);
  height = std::min(height, area.height);
  gtk_window_resize(window, width, height);
  // For example, a 1366 by 741 work area at (0, 27) and a 1280 by 800 window give 1280 by 741,
  // placed at (43, 27).
  gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

}  // namespace dm::window
