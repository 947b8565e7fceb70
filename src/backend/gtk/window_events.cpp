/*
 * Turns GTK signals of a window and its web view into calls on a WindowEvents listener.
 * connect_window_events creates one Binding, hands its ownership to the window and passes it as
 * user data to each handler. Most handlers ask the port for the current value when the signal
 * arrives. The drag handlers share one pending idle source, which separates a real leave from the
 * leave that comes just before a drop.
 */
#include "backend/gtk/window_events.h"

#include <cmath>

#include "backend/backend.h"
#include "platform/files.h"

namespace lumex::backend::gtk {

namespace {

struct Binding {
  Binding(std::shared_ptr<WindowPort> p, std::unique_ptr<WindowEvents> e)
      : port(std::move(p)), events(std::move(e)) {}

  std::shared_ptr<WindowPort> port;
  std::unique_ptr<WindowEvents> events;
  // Borrowed, and null until connect_window_events looks it up. The settings object outlives the
  // window, so its handlers need disconnecting by hand.
  GtkSettings* settings = nullptr;
  guint pending_leave = 0;  // idle source that confirms a drag-leave no drop followed

  // Drag signals carry logical pixels relative to the widget. At scale 1.5, x = 15 becomes 22.5
  // and rounds to 23.
  PhysicalPosition physical(gint x, gint y) const {
    const double scale = port->scale_factor();
    return {static_cast<int>(std::lround(x * scale)), static_cast<int>(std::lround(y * scale))};
  }
  // Zero means nothing is scheduled, so repeated calls do no harm.
  void cancel_leave() {
    if (pending_leave != 0) g_source_remove(pending_leave);
    pending_leave = 0;
  }
};

// GTK sends this for resizes as well as moves, so the same position may be reported again.
// Returning FALSE lets other handlers run.
gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  auto* b = static_cast<Binding*>(data);
  b->events->moved(b->port->outer_position());
  return FALSE;
}

// Connected to the view, not the window, so a resize of the view inside an unchanged window counts
// too.
void on_size_allocate(GtkWidget*, GdkRectangle*, gpointer data) {
  auto* b = static_cast<Binding*>(data);
  b->events->resized(b->port->inner_size());
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<Binding*>(data)->events->focus_changed(true);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<Binding*>(data)->events->focus_changed(false);
  return FALSE;
}

void on_scale(GObject*, GParamSpec*, gpointer data) {
  auto* b = static_cast<Binding*>(data);
  b->events->scale_changed(b->port->scale_factor(), b->port->inner_size());
}

void on_theme(GObject*, GParamSpec*, gpointer data) {
  auto* b = static_cast<Binding*>(data);
  b->events->theme_changed(b->port->theme());
}

// The drag handlers only observe: returning FALSE lets the web view handle the drag as usual.
gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
  auto* b = static_cast<Binding*>(data);
  b->cancel_leave();
  b->events->drag_motion(b->physical(x, y));
  return FALSE;
}

void on_drag_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* selection, guint,
                  guint, gpointer data) {
  auto* b = static_cast<Binding*>(data);
  GdkAtom target = gtk_selection_data_get_target(selection);
  // Interned atoms are unique, so comparing the pointers is enough.
  if (target != gdk_atom_intern_static_string("text/uri-list")) return;
  const guchar* bytes = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  // GTK gives a negative length on failure, which the cast to std::size_t below would turn into a
  // huge one.
  if (bytes == nullptr || length <= 0) return;
  b->events->drag_data(platform::paths_from_drag_data(
      std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length))));
}

gboolean confirm_leave(gpointer data) {
  auto* b = static_cast<Binding*>(data);
  // Cleared first because this source ends on return; cancel_leave must not remove an id that is
  // gone.
  b->pending_leave = 0;
  b->events->drag_left();
  return G_SOURCE_REMOVE;
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  auto* b = static_cast<Binding*>(data);
  // The toolkit reports a leave right before a drop; only a leave with no drop after it counts.
  b->cancel_leave();
  // The idle callback runs only after control returns to the main loop, so a drop emitted straight
  // after the leave cancels it in time.
  b->pending_leave = g_idle_add(confirm_leave, b);
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
  auto* b = static_cast<Binding*>(data);
  b->cancel_leave();
  b->events->drag_dropped(b->physical(x, y));
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* b = static_cast<Binding*>(data);
  // A leave still waiting would otherwise run with a freed Binding.
  b->cancel_leave();
  if (b->settings != nullptr) g_signal_handlers_disconnect_by_data(b->settings, b);
  b->events->destroyed();
}

void free_binding(gpointer data) { delete static_cast<Binding*>(data); }

}  // namespace

void connect_window_events(GtkWindow* window, WebKitWebView* view, std::shared_ptr<WindowPort> port,
                           std::unique_ptr<WindowEvents> events) {
  auto* b = new Binding(std::move(port), std::move(events));
  // Freed with the window; every handler below is disconnected by then.
  g_object_set_data_full(G_OBJECT(window), "lumex-window-events", b, free_binding);

  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), b);
  g_signal_connect(view, "size-allocate", G_CALLBACK(on_size_allocate), b);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), b);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), b);
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(on_scale), b);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), b);
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), b);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data), b);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), b);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), b);

  b->settings = gtk_widget_get_settings(GTK_WIDGET(window));
  if (b->settings != nullptr) {
    // Either property can change the theme, so one switch may report it twice.
    g_signal_connect(b->settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme),
                     b);
    g_signal_connect(b->settings, "notify::gtk-theme-name", G_CALLBACK(on_theme), b);
  }
  b->events->theme_changed(b->port->theme());  // the starting theme, not a change
  b->events->created();
}

}  // namespace lumex::backend::gtk
