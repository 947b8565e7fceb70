/*
 * Answers the bridge's questions about a GTK window and its web view, and carries out its
 * requests, through GTK, GDK and WebKitGTK. GDK measures in logical pixels while the ports hand
 * out physical ones, so positions and sizes go through physical() on the way out. A port can
 * outlive its widgets: detach() clears its pointer, after which getters that need the window fall
 * back to empty values and commands do nothing. Menus are handed to the renderers that the window
 * installed.
 */
#include "backend/gtk/ports.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cmath>
#include <utility>

#include "backend/backend.h"
#include "backend/gtk/gobject_ptr.h"
#include "backend/gtk/memory_release.h"
#include "backend/theme.h"

namespace lumex::backend::gtk {

namespace {

// Rounds to the nearest pixel, with halves away from zero, so negative coordinates left of or
// above the origin behave like positive ones: 100.5 at scale 1 gives 101 and -100.5 gives -101.
int physical(double logical, double scale) {
  return static_cast<int>(std::lround(logical * scale));
}

// `monitor` must not be null. Each monitor is converted with its own scale: a logical 1280x720 at
// 1920,0 with scale 2 becomes 2560x1440 at 3840,0.
Monitor describe(GdkMonitor* monitor) {
  Monitor out;
  const char* model = gdk_monitor_get_model(monitor);
  out.name = model != nullptr ? model : "";
  const double scale = gdk_monitor_get_scale_factor(monitor);
  out.scale_factor = scale;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  out.position = {physical(area.x, scale), physical(area.y, scale)};
  out.size = {physical(area.width, scale), physical(area.height, scale)};
  // The work area leaves out space the desktop reserves, such as panels. It overwrites `area`, so
  // the full geometry has to be copied out before this call.
  gdk_monitor_get_workarea(monitor, &area);
  out.work_position = {physical(area.x, scale), physical(area.y, scale)};
  out.work_size = {physical(area.width, scale), physical(area.height, scale)};
  return out;
}

GdkDisplay* display() { return gdk_display_get_default(); }

}  // namespace

// The widget pointers are borrowed and no reference is taken. The methods test only `window_` for
// null, so detach() has to run before the widgets are destroyed; `content_` is used only after
// that test.
GtkWindowPort::GtkWindowPort(std::string label, GtkWindow* window, GtkWidget* content, Flags flags)
    : label_(std::move(label)), window_(window), content_(content), flags_(flags) {}

std::string GtkWindowPort::title() const {
  const char* title = window_ != nullptr ? gtk_window_get_title(window_) : nullptr;
  return title != nullptr ? title : "";
}

double GtkWindowPort::scale_factor() const {
  return window_ != nullptr ? gtk_widget_get_scale_factor(GTK_WIDGET(window_)) : 1.0;
}

// A window that is not realized has no GdkWindow yet and reports no state flags.
GdkWindowState GtkWindowPort::gdk_state() const {
  GdkWindow* native = window_ != nullptr ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  return native != nullptr ? gdk_window_get_state(native) : GdkWindowState{};
}

// Adds the content widget's offset inside the window to the window's origin on the screen, then
// scales the sum. With origin 100,50, offset 0,30 and scale 2 the result is 200,160.
PhysicalPosition GtkWindowPort::inner_position() const {
  if (window_ == nullptr) return {};
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  if (native == nullptr) return {};
  int x = 0, y = 0, dx = 0, dy = 0;
  gdk_window_get_origin(native, &x, &y);
  gtk_widget_translate_coordinates(content_, GTK_WIDGET(window_), 0, 0, &dx, &dy);
  const double scale = scale_factor();
  return {physical(x + dx, scale), physical(y + dy, scale)};
}

// The frame extents take in the title bar and borders the window manager draws, which is what sets
// this apart from inner_position().
PhysicalPosition GtkWindowPort::outer_position() const {
  if (window_ == nullptr) return {};
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  if (native == nullptr) return {};
  GdkRectangle frame;
  gdk_window_get_frame_extents(native, &frame);
  const double scale = scale_factor();
  return {physical(frame.x, scale), physical(frame.y, scale)};
}

PhysicalSize GtkWindowPort::inner_size() const {
  if (window_ == nullptr) return {};
  const double scale = scale_factor();
  return {physical(gtk_widget_get_allocated_width(content_), scale),
          physical(gtk_widget_get_allocated_height(content_), scale)};
}

PhysicalSize GtkWindowPort::outer_size() const {
  if (window_ == nullptr) return {};
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  const double scale = scale_factor();
  // Before the window is realized there is no frame to measure, so the size GTK holds for the
  // window stands in, without window manager decorations.
  if (native == nullptr) {
    int width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    return {physical(width, scale), physical(height, scale)};
  }
  GdkRectangle frame;
  gdk_window_get_frame_extents(native, &frame);
  return {physical(frame.width, scale), physical(frame.height, scale)};
}

std::string GtkWindowPort::theme() const {
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark,
               "gtk-theme-name", &name, nullptr);
  // g_object_get() returns a newly allocated string, which this pointer frees.
  const GCharPtr theme_name(name);
  // GTK_THEME forces a theme on the toolkit, as "Name" or "Name:variant".
  const char* forced = g_getenv("GTK_THEME");
  // An unset GTK_THEME is passed as nullopt, which keeps it distinct from one that is set but
  // empty.
  const std::string theme(
      theme_of({forced != nullptr ? std::optional<std::string_view>(forced) : std::nullopt,
                theme_name ? theme_name.get() : "", prefer_dark != FALSE}));
  return theme;
}

// Maximizable, minimizable and always-on-top come from the construction flags, not from GTK, so
// they keep their values even after detach(). The rest is read live from the window.
WindowState GtkWindowPort::state() const {
  WindowState state;
  state.maximizable = flags_.maximizable;
  state.minimizable = flags_.minimizable;
  state.always_on_top = flags_.always_on_top;
  if (window_ == nullptr) {
    state.decorated = state.resizable = state.closable = state.visible = state.enabled = false;
    return state;
  }
  // Fullscreen and minimized are read from the GdkWindow, so both are false until the window is
  // realized.
  const GdkWindowState gdk = gdk_state();
  state.fullscreen = (gdk & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  state.minimized = (gdk & GDK_WINDOW_STATE_ICONIFIED) != 0;
  state.maximized = gtk_window_is_maximized(window_) != FALSE;
  state.focused = gtk_window_is_active(window_) != FALSE;
  state.decorated = gtk_window_get_decorated(window_) != FALSE;
  state.resizable = gtk_window_get_resizable(window_) != FALSE;
  state.closable = gtk_window_get_deletable(window_) != FALSE;
  state.visible = gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE;
  state.enabled = gtk_widget_get_sensitive(GTK_WIDGET(window_)) != FALSE;
  return state;
}

// The tree is stored before anything is drawn, so menu() returns it even while no renderer is
// installed.
void GtkWindowPort::set_menu(std::shared_ptr<MenuNode> menu) {
  menu_ = std::move(menu);
  if (window_ != nullptr && render_menu_ && menu_) render_menu_(menu_);
}

// Unlike set_menu(), this leaves the stored window menu alone. `at` is passed on in physical
// pixels, and an absent position is left to the renderer.
void GtkWindowPort::popup_menu(std::shared_ptr<MenuNode> menu, std::optional<PhysicalPosition> at) {
  if (window_ != nullptr && popup_menu_ && menu) popup_menu_(menu, at);
}

void GtkWindowPort::toggle_maximize() {
  if (window_ == nullptr) return;
  if (gtk_window_is_maximized(window_)) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

// A window that is not realized, or is already detached, is on no monitor, so the primary one is
// reported.
std::optional<Monitor> GtkWindowPort::current_monitor() const {
  GdkWindow* native = window_ != nullptr ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  if (native == nullptr) return primary_monitor();
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(display(), native);
  if (monitor == nullptr) return std::nullopt;
  return describe(monitor);
}

std::optional<Monitor> GtkWindowPort::primary_monitor() const {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display());
  // Some displays name no primary monitor, Wayland among them; the first in the list is used then.
  // With no monitors at all the result is empty.
  if (monitor == nullptr && gdk_display_get_n_monitors(display()) > 0) {
    monitor = gdk_display_get_monitor(display(), 0);
  }
  if (monitor == nullptr) return std::nullopt;
  return describe(monitor);
}

std::vector<Monitor> GtkWindowPort::available_monitors() const {
  std::vector<Monitor> monitors;
  const int count = gdk_display_get_n_monitors(display());
  for (int i = 0; i < count; ++i)
    monitors.push_back(describe(gdk_display_get_monitor(display(), i)));
  return monitors;
}

// Takes physical pixels. The right and bottom edges are exclusive: a monitor at 0 that is 1920
// wide holds x = 1919, while 1920 falls to its neighbour. The first match wins.
std::optional<Monitor> GtkWindowPort::monitor_from_point(double x, double y) const {
  const int count = gdk_display_get_n_monitors(display());
  for (int i = 0; i < count; ++i) {
    Monitor monitor = describe(gdk_display_get_monitor(display(), i));
    if (x >= monitor.position.x && y >= monitor.position.y &&
        x < monitor.position.x + monitor.size.width &&
        y < monitor.position.y + monitor.size.height) {
      return monitor;
    }
  }
  return std::nullopt;
}

PhysicalPosition GtkWindowPort::cursor_position() const {
  GdkSeat* seat = gdk_display_get_default_seat(display());
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return {};
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // The window's own scale is used, which is 1.0 after detach().
  const double scale = scale_factor();
  return {physical(x, scale), physical(y, scale)};
}

GtkWebviewPort::GtkWebviewPort(std::string label, WebKitWebView* view,
                               std::shared_ptr<GtkWindowPort> window)
    : label_(std::move(label)), view_(view), window_(std::move(window)) {}

// The lock pairs with the one in url(), which returns a copy, so an address can be read on another
// thread while the main thread replaces it.
void GtkWebviewPort::set_url(std::string url) {
  std::lock_guard lock(url_lock_);
  url_ = std::move(url);
}

// `alive_` is atomic and can be read from other threads, whereas `view_` belongs to the main
// thread. `window_` stays set, so window_label() keeps working.
void GtkWebviewPort::detach() {
  alive_ = false;
  view_ = nullptr;
}

std::string GtkWebviewPort::url() const {
  std::lock_guard lock(url_lock_);
  return url_;
}

// No callback is given, so the script's result and any error it throws are not reported back here.
void GtkWebviewPort::run_in_bridge_world(const std::string& script) {
  if (view_ == nullptr) return;
  const std::string world(kBridgeWorldName);
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      world.c_str(), nullptr, nullptr, nullptr, nullptr);
  transferred(script.size());
}

// The command's numeric value is the index into the table, so the table must keep the order of
// EditCommand, and a new command needs its entry at the matching place.
void GtkWebviewPort::edit(EditCommand command) {
  if (view_ == nullptr) return;
  constexpr const char* kCommands[] = {
      WEBKIT_EDITING_COMMAND_UNDO, WEBKIT_EDITING_COMMAND_REDO,  WEBKIT_EDITING_COMMAND_CUT,
      WEBKIT_EDITING_COMMAND_COPY, WEBKIT_EDITING_COMMAND_PASTE, WEBKIT_EDITING_COMMAND_SELECT_ALL};
  webkit_web_view_execute_editing_command(view_, kCommands[static_cast<int>(command)]);
}

// The mark is set before asking, so it is already there when the view's "close" signal arrives. A
// page may refuse through its beforeunload handler, and then that signal does not come.
void GtkWebviewPort::try_close() {
  if (!alive_) return;
  // The view's "close" signal comes once the page agreed; its window then closes.
  g_object_set_data(G_OBJECT(view_), kCloseAskedKey, GINT_TO_POINTER(1));
  webkit_web_view_try_close(view_);
}

void GtkWindowPort::minimize() {
  if (window_ != nullptr) gtk_window_iconify(window_);
}

void GtkWindowPort::present(std::string_view startup_token) {
  if (window_ == nullptr) return;
  gtk_window_deiconify(window_);
  // This value, 0, stays in use when a token is given or the surface is not an X11 one. On X11
  // without a token a real server time replaces it, because window managers may deny focus to a
  // request without a timestamp.
  guint32 time = GDK_CURRENT_TIME;
  if (!startup_token.empty()) {
    // The token of the start that asked carries the time of the user's launch: the window manager
    // lets a window take the focus with it.
    gtk_window_set_startup_id(window_, std::string(startup_token).c_str());
#ifdef GDK_WINDOWING_X11
  } else if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
             surface != nullptr && GDK_IS_X11_WINDOW(surface)) {
    // A start without a token was still the user's own doing, just now.
    time = gdk_x11_get_server_time(surface);
#endif
  }
  gtk_window_present_with_time(window_, time);
}

void GtkWindowPort::set_fullscreen(bool on) {
  if (window_ == nullptr) return;
  if (on) {
    gtk_window_fullscreen(window_);
  } else {
    gtk_window_unfullscreen(window_);
  }
}

// Works like the user's close button: the window gets a delete-event, and its handler can still
// refuse.
void GtkWindowPort::close() {
  if (window_ != nullptr) gtk_window_close(window_);
}

}  // namespace lumex::backend::gtk
