#include "backend/gtk/web_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/gtk/accessibility.h"
#include "backend/gtk/bridge_transport.h"
#include "backend/gtk/download_bar.h"
#include "backend/gtk/download_client.h"
#include "backend/gtk/find_bar.h"
#include "backend/gtk/gobject_ptr.h"
#include "backend/gtk/key_chord.h"
#include "backend/gtk/menu_bar.h"
#include "backend/gtk/network_process_watch.h"
#include "backend/gtk/notification_relay.h"
#include "backend/gtk/own_page.h"
#include "backend/gtk/permission_prompt.h"
#include "backend/gtk/ports.h"
#include "backend/gtk/progress_line.h"
#include "backend/gtk/save_as.h"
#include "backend/gtk/web_context.h"
#include "backend/gtk/window_events.h"
#include "backend/gtk/window_state_keeper.h"
#include "backend/keys.h"
#include "backend/load_failure.h"
#include "backend/navigation.h"
#include "backend/view_controller.h"
#include "config/build_settings.h"
#include "platform/translation.h"

namespace lumex::backend::gtk {

namespace {

// Everything that belongs to one native window; freed when the window is destroyed. It carries
// out what the view's controller decides about its page's life.
struct WebWindow final : ViewActions {
  Host* host = nullptr;
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  GtkBox* box = nullptr;
  GtkWidget* menu_bar = nullptr;
  std::shared_ptr<GtkWindowPort> window_port;
  std::shared_ptr<GtkWebviewPort> webview_port;
  GtkWidget* progress_line = nullptr;
  bool close_agreed = false;  // the page agreed to close: the next delete-event closes

  std::unique_ptr<ViewController> life;
  guint timers[3] = {};  // by ViewTimer
  gulong network_handler = 0;

  void show_own_page(const std::string& html, const std::string& address) override {
    gtk::show_own_page(view, html, address.c_str());
  }
  void load(const std::string& address) override {
    webkit_web_view_load_uri(view, address.c_str());
  }
  void start_timer(ViewTimer timer, std::chrono::milliseconds delay) override;
  void stop_timer(ViewTimer timer) override {
    guint& source = timers[static_cast<int>(timer)];
    if (source != 0) g_source_remove(std::exchange(source, 0));
  }
  void show_progress(bool shown) override { show_progress_line(progress_line, view, shown); }
  // What the page before held goes (listeners, channel data, resources, menus), and so do the
  // notifications it showed and the questions it asked.
  void page_committed() override {
    host->page_committed(webview_port);
    withdraw_notifications(view);
    settle_permission_prompts(view);
  }
  void page_ended() override {
    host->page_ended(*webview_port);
    withdraw_notifications(view);
    settle_permission_prompts(view);
  }
};

struct TimerDue {
  WebWindow* self;
  ViewTimer timer;
};

gboolean on_timer(gpointer data) {
  const auto* due = static_cast<const TimerDue*>(data);
  due->self->timers[static_cast<int>(due->timer)] = 0;
  due->self->life->timer_due(due->timer);
  return G_SOURCE_REMOVE;
}

void WebWindow::start_timer(ViewTimer timer, std::chrono::milliseconds delay) {
  stop_timer(timer);
  auto* due = new TimerDue{this, timer};
  const auto free_due = [](gpointer data) { delete static_cast<TimerDue*>(data); };
  const auto ms = delay.count();
  guint source = 0;
  if (ms == 0) {
    source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, on_timer, due, free_due);
  } else if (ms % 1000 == 0) {
    // Whole seconds: the loop may wake for it together with other such timers.
    source = g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms / 1000), on_timer,
                                        due, free_due);
  } else {
    source =
        g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms), on_timer, due, free_due);
  }
  timers[static_cast<int>(timer)] = source;
}

constexpr const char* kWindowKey = "lumex-web-window";

// Every window that is open, for the About panel's parent.
std::vector<WebWindow*> g_windows;

void navigate(WebWindow* self, NavigationAction action) {
  switch (action) {
    case NavigationAction::Back:
      if (webkit_web_view_can_go_back(self->view)) webkit_web_view_go_back(self->view);
      break;
    case NavigationAction::Forward:
      if (webkit_web_view_can_go_forward(self->view)) webkit_web_view_go_forward(self->view);
      break;
    case NavigationAction::Reload:
      webkit_web_view_reload(self->view);
      break;
  }
}

void choose_standard(gpointer target, StandardAction action) {
  auto* self = static_cast<WebWindow*>(target);
  self->host->choose_standard(self->label, action);
}

// Shows a rendering of `menu` in the menu bar.
void render_menu_bar(WebWindow* self, const std::shared_ptr<MenuNode>& menu) {
  if (self->menu_bar == nullptr) {
    self->menu_bar = gtk_menu_bar_new();
    gtk_box_pack_start(self->box, self->menu_bar, FALSE, FALSE, 0);
    gtk_box_reorder_child(self->box, self->menu_bar, 0);
  }
  fill_menu_bar(self->menu_bar, menu, choose_standard, self);
  gtk_widget_show_all(self->menu_bar);
  // Full screen keeps the bar hidden, whichever menu it shows.
  if (self->window_port->state().fullscreen) gtk_widget_hide(self->menu_bar);
}

// A context menu lives until it is closed; it is destroyed once the chosen item has run.
gboolean destroy_menu(gpointer menu) {
  gtk_widget_destroy(GTK_WIDGET(menu));
  return G_SOURCE_REMOVE;
}
void on_menu_closed(GtkMenuShell* menu, gpointer) { g_idle_add(destroy_menu, menu); }

void show_popup(WebWindow* self, const std::shared_ptr<MenuNode>& tree,
                std::optional<PhysicalPosition> at) {
  GtkWidget* menu = build_menu(tree, choose_standard, self);
  GtkWidget* view = GTK_WIDGET(self->view);
  gtk_menu_attach_to_widget(GTK_MENU(menu), view, nullptr);
  g_signal_connect(menu, "deactivate", G_CALLBACK(on_menu_closed), nullptr);
  gtk_widget_show_all(menu);
  GtkWidget* top = GTK_WIDGET(self->window);
  GdkWindow* surface = gtk_widget_get_window(top);
  if (at && surface != nullptr) {
    // `at` is in physical pixels of the web view; GDK places menus in logical pixels of the
    // window.
    const int scale = gtk_widget_get_scale_factor(view);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(view, top, 0, 0, &x, &y);
    const GdkRectangle rect{x + at->x / scale, y + at->y / scale, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(menu), surface, &rect, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
  }
}

// The window manager's close button, Ctrl+W and Close Window take one path: the page's
// beforeunload may ask first (try_close()), and once the page agreed the window closes here
// unless a close-requested listener keeps it.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  if (!self->close_agreed) {
    self->webview_port->try_close();
    return TRUE;
  }
  self->close_agreed = false;
  return self->host->close_requested(self->label) ? FALSE : TRUE;
}

void on_view_close(WebKitWebView* view, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // Only a close this window asked for: a page's own window.close() does not end the application.
  if (g_object_get_data(G_OBJECT(view), kCloseAskedKey) == nullptr) return;
  g_object_set_data(G_OBJECT(view), kCloseAskedKey, nullptr);
  self->close_agreed = true;
  gtk_window_close(self->window);
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  g_object_set_data(G_OBJECT(self->view), kWindowKey, nullptr);
  for (auto timer : {ViewTimer::Retry, ViewTimer::Reload, ViewTimer::Progress}) {
    self->stop_timer(timer);
  }
  if (self->network_handler != 0) {
    g_signal_handler_disconnect(g_network_monitor_get_default(), self->network_handler);
  }
  withdraw_notifications(self->view);
  self->webview_port->detach();
  self->window_port->detach();
  std::erase(g_windows, self);
  self->host->window_destroyed(self->label);
  delete self;
}

void on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  const char* uri = webkit_web_view_get_uri(view);
  static_cast<WebWindow*>(data)->webview_port->set_url(uri != nullptr ? uri : "");
}

// No inspector: developer extras are off, and any inspector entry is dropped from the menu. Saving
// a link, image or media asks where.
gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer) {
  GList* items = webkit_context_menu_get_items(menu);
  for (GList* it = items; it != nullptr;) {
    auto* item = static_cast<WebKitContextMenuItem*>(it->data);
    it = it->next;
    if (webkit_context_menu_item_get_stock_action(item) ==
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT) {
      webkit_context_menu_remove(menu, item);
    }
  }
  offer_save_as(menu, hit, view);
  return FALSE;
}

// The item of the shown menu whose accelerator the key is. A key whose character Shift changed
// also matches as that character without Shift ("Ctrl+?" for Ctrl+Shift+/) and as its unshifted
// key with Shift ("Ctrl+Shift+/").
std::shared_ptr<MenuNode> accelerated(WebWindow* self, const GdkEventKey* event,
                                      const KeyChord& chord) {
  const auto menu = self->window_port->menu();
  if (!menu) return nullptr;
  if (auto item = accelerated_item(*menu, chord)) return item;
  if (!chord.shift) return nullptr;
  guint base = 0;
  if (!gdk_keymap_translate_keyboard_state(
          gdk_keymap_get_for_display(gdk_window_get_display(event->window)),
          event->hardware_keycode, static_cast<GdkModifierType>(0), event->group, &base, nullptr,
          nullptr, nullptr)) {
    return nullptr;
  }
  const char* base_name = gdk_keyval_name(base);
  if (base_name == nullptr || base_name == chord.key) return nullptr;
  KeyChord typed = chord;
  typed.shift = false;
  if (auto item = accelerated_item(*menu, typed)) return item;
  KeyChord unshifted = chord;
  unshifted.key = base_name;
  return accelerated_item(*menu, unshifted);
}

// An item chosen by its accelerator does what a click on it does; a check item's mark follows.
void choose_item(WebWindow* self, const std::shared_ptr<MenuNode>& item) {
  if (item->kind == MenuKind::Predefined) {
    choose_standard(self, item->action);
    return;
  }
  choose(*item);
  if (item->kind == MenuKind::Check) self->window_port->set_menu(self->window_port->menu());
}

// Keys go to the page first. GTK's own order runs the menu's accelerators before the focused
// widget; here the web view gets the key first. It sends the key to the page and claims it; a
// key the page leaves alone comes back through the event loop, this time declined by the view,
// and only then do the menu's accelerators and the navigation keys act on it.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  GtkWindow* window = GTK_WINDOW(widget);
  // GTK's own order while the menu bar is in use (it holds a grab) or another widget has focus:
  // the menu's accelerators, then mnemonics and the focused widget.
  GtkWidget* focus = gtk_window_get_focus(window);
  if (gtk_grab_get_current() != nullptr || focus != GTK_WIDGET(self->view)) {
    // A text field of the window's own (the find bar's) edits with its keys before the menu's
    // accelerators would apply them to the page.
    if (gtk_grab_get_current() == nullptr && focus != nullptr && GTK_IS_EDITABLE(focus) &&
        gtk_window_propagate_key_event(window, event)) {
      return TRUE;
    }
    if (auto item = accelerated(self, event, chord_of(event))) {
      choose_item(self, item);
      return TRUE;
    }
    return FALSE;
  }
  note_user_action(self->view);
  // With its process gone the page never hands a key back: the window acts on it at once.
  if (self->life->page_alive() && gtk_window_propagate_key_event(window, event)) return TRUE;
  const KeyChord chord = chord_of(event);
  if (auto item = accelerated(self, event, chord)) {
    choose_item(self, item);
    return TRUE;
  }
  if (auto action = navigation_key(chord)) {
    navigate(self, *action);
    return TRUE;
  }
  if (auto find = find_key(chord, /*in_find_bar=*/false); find && find_in_page(self->view, *find)) {
    return TRUE;
  }
  gtk_window_activate_key(window, event);  // mnemonics, such as Alt+F for the File menu
  // Claimed in every case: GTK's default handler would hand the key to the view once more.
  return TRUE;
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  note_user_action(static_cast<WebWindow*>(data)->view);
  auto action = navigation_button(event->button);
  if (!action) return FALSE;
  navigate(static_cast<WebWindow*>(data), *action);
  return TRUE;
}

// -- a page's life: loads, failures, processes that end -----------------------------------------

std::optional<LoadFailureKind> failure_kind(const GError* error) {
  // A load the user or the page stopped, or one that became a download, has nothing to show.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
      error->domain == WEBKIT_DOWNLOAD_ERROR) {
    return std::nullopt;
  }
  if (error->domain == G_RESOLVER_ERROR) return LoadFailureKind::HostNotFound;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_TIMED_OUT:
        return LoadFailureKind::TimedOut;
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_CONNECTION_CLOSED:
        return LoadFailureKind::CannotConnect;
      default:
        return LoadFailureKind::Other;
    }
  }
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT)) {
    return LoadFailureKind::CannotConnect;
  }
  return LoadFailureKind::Other;
}

// The gravest of the faults the engine found in a certificate.
CertificateFault certificate_fault(GTlsCertificateFlags flags) {
  if ((flags & G_TLS_CERTIFICATE_REVOKED) != 0) return CertificateFault::Revoked;
  if ((flags & G_TLS_CERTIFICATE_BAD_IDENTITY) != 0) return CertificateFault::WrongHost;
  if ((flags & G_TLS_CERTIFICATE_UNKNOWN_CA) != 0) return CertificateFault::UnknownIssuer;
  if ((flags & G_TLS_CERTIFICATE_EXPIRED) != 0) return CertificateFault::Expired;
  if ((flags & G_TLS_CERTIFICATE_NOT_ACTIVATED) != 0) return CertificateFault::NotYetValid;
  if ((flags & G_TLS_CERTIFICATE_INSECURE) != 0) return CertificateFault::Insecure;
  return CertificateFault::Other;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* address, GError* error,
                        gpointer data) {
  const auto kind = failure_kind(error);
  if (!kind) return FALSE;
  static_cast<WebWindow*>(data)->life->load_failed(address, *kind);
  return TRUE;
}

gboolean on_tls_errors(WebKitWebView*, char* address, GTlsCertificate*, GTlsCertificateFlags flags,
                       gpointer data) {
  static_cast<WebWindow*>(data)->life->load_failed(address, LoadFailureKind::NotSecure,
                                                   certificate_fault(flags));
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  ViewController& life = *static_cast<WebWindow*>(data)->life;
  switch (event) {
    case WEBKIT_LOAD_STARTED: {
      const char* address = webkit_web_view_get_uri(view);
      life.load_started(address != nullptr ? address : "");
      return;
    }
    case WEBKIT_LOAD_REDIRECTED:
      return;
    case WEBKIT_LOAD_COMMITTED:
      life.load_committed();
      // A document that loads has a network process behind it: the one to watch.
      refresh_network_watch();
      return;
    case WEBKIT_LOAD_FINISHED:
      life.load_finished();
      find_again_in_new_page(view);
      return;
  }
}

void on_progress(WebKitWebView* view, GParamSpec*, gpointer data) {
  update_progress_line(static_cast<WebWindow*>(data)->progress_line, view);
}

// The address the view shows, or the last one its port saw (a dead process may leave none).
std::string shown_address(const WebWindow* self) {
  const char* uri = webkit_web_view_get_uri(self->view);
  return uri != nullptr && *uri != '\0' ? uri : self->webview_port->url();
}

// The engine starts no new web process until the view loads again, keeps the last picture on
// screen and never hands back the keys it had sent to the page: the controller decides what
// comes instead.
void on_web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  if (!self->webview_port->alive()) return;  // the window is going
  self->life->web_process_ended(shown_address(self),
                                reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT);
}

void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
  if (available) static_cast<WebWindow*>(data)->life->network_back();
}

// -- navigations the window does not show ------------------------------------------------------

void open_elsewhere(WebWindow* self, const char* address, bool by_user) {
  if (address == nullptr || *address == '\0') return;
  webkit_web_view_evaluate_javascript(self->view, open_elsewhere_script(address, by_user).c_str(),
                                      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* address = webkit_uri_request_get_uri(request);
    const NavigationTarget target =
        address != nullptr ? navigation_target(address) : NavigationTarget::Window;
    if (target == NavigationTarget::Window) return FALSE;
    webkit_policy_decision_ignore(decision);
    if (target == NavigationTarget::Opener) {
      open_elsewhere(self, address, webkit_navigation_action_is_user_gesture(action));
    }
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    // A response the view cannot show is saved as a download instead of being dropped.
    if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
        !webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// window.open, forms and links aimed at a new window, "Open Link in New Window": no second
// window; the address goes to the system opener.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* address = webkit_uri_request_get_uri(request);
  if (address == nullptr || navigation_target(address) == NavigationTarget::Nowhere) return nullptr;
  // The engine asks for a new window only on a click or key (scripts may not open one alone).
  open_elsewhere(static_cast<WebWindow*>(data), address, true);
  return nullptr;
}

// -- dialogs -----------------------------------------------------------------------------------

struct DialogState {
  ScriptDialogPtr dialog;
  WebKitWebView* view;
  GtkWidget* entry = nullptr;
};

void on_dialog_response(GtkDialog* box, int response, gpointer data) {
  auto* state = static_cast<DialogState*>(data);
  const bool confirmed = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(state->dialog.get())) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(state->dialog.get(), confirmed);
      // Staying ends a close request that asked: a later close of the page does not revive it.
      if (!confirmed) g_object_set_data(G_OBJECT(state->view), kCloseAskedKey, nullptr);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      if (confirmed) {
        webkit_script_dialog_prompt_set_text(state->dialog.get(),
                                             gtk_entry_get_text(GTK_ENTRY(state->entry)));
      }
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  gtk_widget_destroy(GTK_WIDGET(box));
}

void on_dialog_destroyed(GtkWidget*, gpointer data) {
  auto* state = static_cast<DialogState*>(data);
  webkit_script_dialog_close(state->dialog.get());
  delete state;
}

// The page's alert, confirm, prompt and leave-page dialogs, titled with the window's title.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  const bool leaving = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  const char* message = leaving ? platform::tr(
                                      "This page asks you to confirm that you want to "
                                      "leave. Changes you made may not be saved.")
                                : webkit_script_dialog_get_message(dialog);
  GtkWidget* box = gtk_message_dialog_new(
      self->window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", message != nullptr ? message : "");
  gtk_window_set_title(GTK_WINDOW(box), gtk_window_get_title(self->window));
  auto* state = new DialogState{ScriptDialogPtr(webkit_script_dialog_ref(dialog)), view};
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT) {
    gtk_dialog_add_button(GTK_DIALOG(box),
                          leaving ? platform::tr("_Stay") : platform::tr("_Cancel"),
                          GTK_RESPONSE_CANCEL);
  }
  // Leaving is chosen on purpose (a click, or Alt and the button's underlined letter: Alt+L in
  // English), never by Enter alone.
  gtk_dialog_add_button(GTK_DIALOG(box), leaving ? platform::tr("_Leave") : platform::tr("_OK"),
                        GTK_RESPONSE_OK);
  // Enter takes the safe choice: a page asking before it is left keeps its unsaved work.
  gtk_dialog_set_default_response(GTK_DIALOG(box), leaving ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    state->entry = gtk_entry_new();
    const char* text = webkit_script_dialog_prompt_get_default_text(dialog);
    gtk_entry_set_text(GTK_ENTRY(state->entry), text != nullptr ? text : "");
    gtk_entry_set_activates_default(GTK_ENTRY(state->entry), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))),
                      state->entry);
  }
  g_signal_connect(box, "response", G_CALLBACK(on_dialog_response), state);
  g_signal_connect(box, "destroy", G_CALLBACK(on_dialog_destroyed), state);
  gtk_widget_show_all(box);
  return TRUE;
}

// -- full screen, notices ----------------------------------------------------------------------

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  if ((event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
    // Full screen gives the page the whole screen; the menu bar comes back on leaving it.
    const bool full = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    gtk_widget_set_visible(self->menu_bar, !full);
  }
  return FALSE;
}

std::string png_data_uri(const std::optional<IconRaster>& icon) {
  if (!icon || icon->rgba == nullptr) return {};
  auto pixbuf = adopt(gdk_pixbuf_new_from_data(
      icon->rgba, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
      static_cast<int>(icon->height), static_cast<int>(icon->width * 4), nullptr, nullptr));
  gchar* saved = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &saved, &size, "png", nullptr, nullptr)) return {};
  const GCharPtr png(saved);
  const GCharPtr base64(g_base64_encode(reinterpret_cast<const guchar*>(png.get()), size));
  return std::string("data:image/png;base64,") + base64.get();
}

WebKitSettings* make_settings(const config::WindowSettings& settings) {
  WebKitSettings* web = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(web, FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(web, FALSE);
  // Back and Forward load a page afresh: a page kept alive in the back/forward cache would come
  // back without the listeners, channels and resources that ended with its page load.
  webkit_settings_set_enable_page_cache(web, FALSE);
  webkit_settings_set_enable_javascript(web, settings.javascript_disabled ? FALSE : TRUE);
  if (settings.user_agent) webkit_settings_set_user_agent(web, settings.user_agent->c_str());
  if (config::kMockCaptureDevices) webkit_settings_set_enable_mock_capture_devices(web, TRUE);
  return web;
}

void set_icon(GtkWindow* window, const std::string& installed,
              const std::optional<IconRaster>& icon) {
  // An installed application's icon is in the icon theme under its identifier, at every size:
  // the window shows that one. Otherwise it shows the compiled-in raster of the same mark.
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), installed.c_str())) {
    gtk_window_set_icon_name(window, installed.c_str());
    gtk_window_set_default_icon_name(installed.c_str());
    return;
  }
  if (!icon || icon->rgba == nullptr) return;
  // The raster is constant data that lives as long as the process: borrowed, never freed.
  auto pixbuf = adopt(gdk_pixbuf_new_from_data(
      icon->rgba, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
      static_cast<int>(icon->height), static_cast<int>(icon->width * 4), nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
  // Also the default of windows without their own, so the About panel shows it as its logo.
  gtk_window_set_default_icon(pixbuf.get());
}

// Every signal a window and its web view take, in one list. The page's life (loads, failures,
// processes that end, progress) goes to the view's controller; the rest to the handlers above and
// to the files named.
void connect_signals(WebWindow* self, Host& host, const std::string& webview_label) {
  GtkWidget* window = GTK_WIDGET(self->window);
  WebKitWebView* view = self->view;
  // Connected first, so "native://destroyed" still reaches the page before the ports go
  // (window_events.cpp: configure, size, focus, scale, theme, drag and drop, destroy).
  connect_window_events(self->window, view, self->window_port,
                        host.window_events(self->window_port, webview_label));
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), self);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), self);
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), self);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), self);

  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), self);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), self);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), self);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_ended), self);
  g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(on_progress), self);
  g_signal_connect(view, "notify::uri", G_CALLBACK(on_uri_changed), self);
  self->network_handler = g_signal_connect(g_network_monitor_get_default(), "network-changed",
                                           G_CALLBACK(on_network_changed), self);

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), self);
  g_signal_connect(view, "create", G_CALLBACK(on_create), self);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), self);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), self);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), self);
  // notification_relay.cpp: show-notification.
  connect_notifications(view);
  // permission_prompt.cpp: permission-request, query-permission-state (and the bar's buttons).
  connect_permission_prompts(view, self->box, host);
  // Elsewhere, where their objects are made: the page's calls on its user content manager
  // (bridge_transport.cpp), the remembered size and state on the window (window_state_keeper.cpp,
  // from place_window), the find bar's own entry and buttons (find_bar.cpp).
}

// When the engine's network process ends, every page on screen has lost its storage.
void network_process_ended() {
  for (WebWindow* self : g_windows) self->life->network_process_ended(shown_address(self));
}

}  // namespace

GtkWindow* find_window(std::string_view label) {
  for (WebWindow* window : g_windows) {
    if (window->label == label) return window->window;
  }
  return nullptr;
}

Result<void> create_web_window(Host& host, const WindowSpec& spec) {
  const config::WindowSettings& settings = spec.settings;
  auto* self = new WebWindow;
  self->host = &host;
  self->label = settings.label;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  self->window = GTK_WINDOW(window);
  gtk_window_set_title(self->window, settings.title.c_str());
  gtk_window_set_resizable(self->window, settings.resizable);
  gtk_window_set_decorated(self->window, settings.decorations);
  gtk_window_set_deletable(self->window, settings.closable);
  gtk_window_set_accept_focus(self->window, settings.focusable);
  gtk_window_set_focus_on_map(self->window, settings.focus);
  gtk_window_set_keep_above(self->window, settings.always_on_top);
  gtk_window_set_keep_below(self->window, settings.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(self->window, settings.skip_taskbar);

  auto manager = adopt(webkit_user_content_manager_new());
  const std::string world(kBridgeWorldName);
  const UserScriptPtr world_script(webkit_user_script_new_for_world(
      spec.bridge_world_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr, nullptr));
  webkit_user_content_manager_add_script(manager.get(), world_script.get());
  for (const std::string& script : spec.page_scripts) {
    const UserScriptPtr user_script(
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager.get(), user_script.get());
  }
  auto web_settings = adopt(make_settings(settings));
  // No media type needs a user gesture: the setting covers the gesture rule, the autoplay policy
  // (which by default only lets silent media start on its own) covers media with sound.
  auto policies =
      adopt(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  self->view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(host), "user-content-manager", manager.get(),
      "settings", web_settings.get(), "website-policies", policies.get(), nullptr));
  GtkWidget* view = GTK_WIDGET(self->view);

  self->window_port = std::make_shared<GtkWindowPort>(
      settings.label, self->window, view,
      GtkWindowPort::Flags{settings.maximizable, settings.minimizable, settings.always_on_top});
  self->webview_port =
      std::make_shared<GtkWebviewPort>(spec.webview_label, self->view, self->window_port);
  attach_port(self->view, self->webview_port);
  connect_script_messages(host, manager.get(), self->webview_port);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  self->box = GTK_BOX(box);
  gtk_box_pack_start(GTK_BOX(box), download_bar_new(self->view), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), find_bar_new(self->view), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), overlay_with_progress_line(self->view, &self->progress_line),
                     TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  self->window_port->set_menu_renderers(
      [self](const std::shared_ptr<MenuNode>& menu) { render_menu_bar(self, menu); },
      [self](const std::shared_ptr<MenuNode>& menu, std::optional<PhysicalPosition> at) {
        show_popup(self, menu, at);
      });

  const std::string mark_uri = png_data_uri(host.window_icon());
  self->life = std::make_unique<ViewController>(
      ViewController::Setup{host.menu().about.name, mark_uri, host.application_location()}, *self);
  host.webview_created(self->webview_port, self->window_port);
  g_windows.push_back(self);
  g_object_set_data(G_OBJECT(self->view), kWindowKey, self);
  connect_signals(self, host, spec.webview_label);

  // The network process starts with the first load; the first commit finds it.
  watch_network_process(network_process_ended);
  // The load starts the web process, which then starts up on the other core while the window's
  // icon, menu bar and size are made here; none of them is read before the main loop runs again.
  self->webview_port->set_url(spec.start_address);
  webkit_web_view_load_uri(self->view, spec.start_address.c_str());

  set_icon(self->window, std::string(host.identifier()), host.window_icon());
  self->window_port->set_menu(host.default_menu());
  place_window(self->window, self->menu_bar, spec);
  if (settings.visible) {
    gtk_widget_show_all(window);
  } else {
    gtk_widget_show_all(box);
  }
  return {};
}

}  // namespace lumex::backend::gtk
