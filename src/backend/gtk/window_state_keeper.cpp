#include "backend/gtk/window_state_keeper.h"

#include <optional>
#include <string>
#include <vector>

#include "backend/window_state.h"
#include "platform/log.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace lumex::backend::gtk {

namespace {

constexpr guint kSaveDelayMs = 500;
constexpr auto kNotNormal =
    static_cast<GdkWindowState>(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN |
                                GDK_WINDOW_STATE_TILED | GDK_WINDOW_STATE_ICONIFIED);

struct Keeper {
  GtkWindow* window = nullptr;
  std::string path;
  bool knows_position = false;  // the display system tells a program where its window is
  RememberedWindow normal;      // the size and place the window has when not maximised
  RememberedWindow before;      // the ones it had before those
  std::optional<RememberedWindow> unsaved;
  guint timer = 0;
  bool failed = false;  // a save failed: said once
};

Keeper* g_keeper = nullptr;  // the main window's, for the save when the loop ends

void save(Keeper* keeper) {
  if (!keeper->unsaved) return;
  const auto error = write_window_state(keeper->path, *keeper->unsaved);
  keeper->unsaved.reset();
  if (error && !keeper->failed) {
    keeper->failed = true;
    platform::log_warning("The window's size and state could not be saved in " + keeper->path +
                          ": " + *error);
  }
}

gboolean on_timer(gpointer data) {
  auto* keeper = static_cast<Keeper*>(data);
  keeper->timer = 0;
  save(keeper);
  return G_SOURCE_REMOVE;
}

GdkWindowState state_of(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  return surface != nullptr ? gdk_window_get_state(surface) : static_cast<GdkWindowState>(0);
}

// Notes the window's state now, to be saved once it stops changing.
void changed(Keeper* keeper) {
  const GdkWindowState state = state_of(keeper->window);
  RememberedWindow now = keeper->normal;
  now.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  now.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  keeper->unsaved = now;
  if (keeper->timer != 0) g_source_remove(keeper->timer);
  keeper->timer = g_timeout_add(kSaveDelayMs, on_timer, keeper);
}

gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto* keeper = static_cast<Keeper*>(data);
  // Maximised, full screen, tiled or minimised: the size to come back to stays the one before.
  if ((state_of(keeper->window) & kNotNormal) == 0) {
    RememberedWindow now = keeper->normal;
    gtk_window_get_size(keeper->window, &now.width, &now.height);
    if (keeper->knows_position) {
      LogicalPoint at;
      gtk_window_get_position(keeper->window, &at.x, &at.y);
      now.position = at;
    }
    if (now != keeper->normal) {
      keeper->before = keeper->normal;
      keeper->normal = now;
    }
  }
  changed(keeper);
  return FALSE;
}

gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* keeper = static_cast<Keeper*>(data);
  if ((event->changed_mask & kNotNormal) == 0) return FALSE;
  const bool leaving_normal = (event->new_window_state & kNotNormal) != 0;
  // The system may report the new size before the new state: a size noted just now that is the
  // maximised one is not the one to come back to.
  int width = 0, height = 0;
  gtk_window_get_size(keeper->window, &width, &height);
  if (leaving_normal && keeper->before.width > 0 && keeper->normal.width == width &&
      keeper->normal.height == height) {
    keeper->normal = keeper->before;
  }
  changed(keeper);
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* keeper = static_cast<Keeper*>(data);
  if (keeper->timer != 0) g_source_remove(keeper->timer);
  keeper->timer = 0;
  save(keeper);
  if (g_keeper == keeper) g_keeper = nullptr;
  delete keeper;
}

std::vector<LogicalArea> work_areas(GdkDisplay* display) {
  std::vector<LogicalArea> areas;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    areas.push_back({area.x, area.y, area.width, area.height});
  }
  return areas;
}

// The monitor a new window appears on: the one under the pointer, else the primary one.
std::size_t current_monitor(GdkDisplay* display) {
  GdkMonitor* monitor = nullptr;
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      int x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
  }
  if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (gdk_display_get_monitor(display, i) == monitor) return static_cast<std::size_t>(i);
  }
  return 0;
}

bool knows_position(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  return GDK_IS_X11_DISPLAY(display);
#else
  (void)display;
  return false;
#endif
}

}  // namespace

void place_window(GtkWindow* window, GtkWidget* menu_bar, const WindowSpec& spec) {
  const config::WindowSettings& settings = spec.settings;
  // The configured size is the content area: the menu bar comes on top of it.
  int menu_height = 0;
  if (menu_bar != nullptr) gtk_widget_get_preferred_height(menu_bar, nullptr, &menu_height);
  ConfiguredWindow configured;
  configured.width = spec.content_size.width;
  configured.height = spec.content_size.height + menu_height;
  if (settings.x && settings.y) {
    configured.position =
        LogicalPoint{static_cast<int>(*settings.x), static_cast<int>(*settings.y)};
  }
  configured.maximized = settings.maximized;
  configured.fullscreen = settings.fullscreen;
  configured.resizable = settings.resizable;
  configured.maximizable = settings.maximizable;

  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  std::optional<RememberedWindow> remembered;
  if (!spec.state_file.empty()) remembered = read_window_state(spec.state_file);
  const std::vector<LogicalArea> areas = work_areas(display);
  const RememberedWindow start =
      start_state(remembered, configured, areas, current_monitor(display));

  gtk_window_set_default_size(window, start.width, start.height);
  if (start.position) {
    gtk_window_move(window, start.position->x, start.position->y);
  } else if (settings.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  if (start.maximized) gtk_window_maximize(window);
  if (start.fullscreen) gtk_window_fullscreen(window);

  if (spec.state_file.empty()) return;
  auto* keeper = new Keeper;
  keeper->window = window;
  keeper->path = spec.state_file;
  keeper->knows_position = knows_position(display);
  keeper->normal = start;
  keeper->normal.maximized = keeper->normal.fullscreen = false;
  if (!keeper->knows_position) keeper->normal.position.reset();
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), keeper);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), keeper);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), keeper);
  g_keeper = keeper;
}

void save_window_state_now() {
  if (g_keeper == nullptr) return;
  if (g_keeper->timer != 0) g_source_remove(g_keeper->timer);
  g_keeper->timer = 0;
  save(g_keeper);
}

}  // namespace lumex::backend::gtk
