/*
 * Builds a GTK window with a menu bar above a WebKit view and turns the signals of both into calls
 * on PlatformClient. create_web_window fills one heap-allocated WebWindow, whose pointer is the
 * data of the menu, close, destroy, address and load callbacks. Signals flow from there to the
 * client or the ports, while menu actions flow back to the window, the view or the window port.
 * The destroy handler detaches the ports, reports the window gone and frees the struct, so nothing
 * may use the pointer afterwards.
 */
#include "shell/gtk/web_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "bridge/transport.h"
#include "shell/gtk/bridge_transport.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/menu_bar.h"
#include "shell/gtk/ports.h"
#include "shell/gtk/window_events.h"

namespace lumex::shell::gtk {

namespace {

// Everything that belongs to one native window; freed when the window is destroyed.
struct WebWindow {
  // Borrowed from the caller of create_web_window, so the client must outlive the window.
  PlatformClient* client = nullptr;
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  // Others may still hold the ports after this struct is freed, which is why on_destroy detaches
  // both before it deletes.
  std::shared_ptr<GtkWindowPort> window_port;
  std::shared_ptr<GtkWebviewPort> webview_port;
};

// `target` is the WebWindow handed to build_menu_bar. Quit ends the main loop directly, without
// asking on_delete first.
void perform(gpointer target, StandardAction action) {
  auto* self = static_cast<WebWindow*>(target);
  GtkWindow* window = self->window;
  const auto edit = [self](const char* command) {
    webkit_web_view_execute_editing_command(self->view, command);
  };
  switch (action) {
    case StandardAction::About: {
      const AboutData& about = self->client->menu().about;
      gtk_show_about_dialog(window, "program-name", about.name.c_str(), "version",
                            about.version.c_str(), "copyright",
                            about.copyright ? about.copyright->c_str() : nullptr, nullptr);
      break;
    }
    // Hide does the same as Minimize here: it acts on this one window, not on the whole
    // application.
    case StandardAction::Hide:
    case StandardAction::Minimize:
      gtk_window_iconify(window);
      break;
    case StandardAction::Quit:
      gtk_main_quit();
      break;
    case StandardAction::CloseWindow:
      // This sends a delete-event instead of destroying the window, so on_delete can still refuse.
      gtk_window_close(window);
      break;
    case StandardAction::Zoom:
      self->window_port->toggle_maximize();
      break;
    case StandardAction::ToggleFullScreen:
      // The current state is read from the port; the GTK calls are only requests, which the window
      // manager may carry out later or not at all.
      if (self->window_port->is_fullscreen()) {
        gtk_window_unfullscreen(window);
      } else {
        gtk_window_fullscreen(window);
      }
      break;
    case StandardAction::Undo:
      edit(WEBKIT_EDITING_COMMAND_UNDO);
      break;
    case StandardAction::Redo:
      edit(WEBKIT_EDITING_COMMAND_REDO);
      break;
    case StandardAction::Cut:
      edit(WEBKIT_EDITING_COMMAND_CUT);
      break;
    case StandardAction::Copy:
      edit(WEBKIT_EDITING_COMMAND_COPY);
      break;
    case StandardAction::Paste:
      edit(WEBKIT_EDITING_COMMAND_PASTE);
      break;
    case StandardAction::SelectAll:
      edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
      break;
    case StandardAction::Services:
    case StandardAction::HideOthers:
      break;  // not rendered on this platform
  }
}

// GTK goes on to destroy the window on FALSE and keeps it on TRUE, so the client's answer is
// inverted: true (close now) becomes FALSE.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  return self->client->close_requested(self->label) ? FALSE : TRUE;
}

// The order matters: the ports are detached while the struct still holds them, the client is told
// while self->label still exists, and only then is the struct freed. `last` sits in a local so
// that it can be read after the delete.
void on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  self->webview_port->detach();
  self->window_port->detach();
  const bool last = self->client->window_destroyed(self->label);
  delete self;
  if (last) gtk_main_quit();
}

void on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  // WebKit returns null while the view has no address; the port then gets an empty string.
  const char* uri = webkit_web_view_get_uri(view);
  static_cast<WebWindow*>(data)->webview_port->set_url(uri != nullptr ? uri : "");
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Earlier load stages are ignored because such a load can still fail and leave the old document
  // in place.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<WebWindow*>(data);
  self->client->page_committed(*self->webview_port);
}

// No inspector: developer extras are off, and any inspector entry is dropped from the menu.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  // The list belongs to the menu and must not be freed here.
  GList* items = webkit_context_menu_get_items(menu);
  for (GList* it = items; it != nullptr;) {
    auto* item = static_cast<WebKitContextMenuItem*>(it->data);
    // Step on before removing: the removal takes the current node out of the list, so reading its
    // `next` afterwards would touch freed memory.
    it = it->next;
    if (webkit_context_menu_item_get_stock_action(item) ==
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT) {
      webkit_context_menu_remove(menu, item);
    }
  }
  // FALSE lets WebKit show the menu with the entries that are left; TRUE would suppress it.
  return FALSE;
}

std::string start_address(const config::WindowSettings& settings) {
  if (settings.url.kind == config::PageAddress::Kind::App) {
    const std::string& path = settings.url.path;
    return "appres://localhost/" + (path.starts_with('/') ? path.substr(1) : path);
  }
  return settings.url.url.str();
}

// Returns a new reference that the caller must release. Without a configured user agent WebKit
// keeps its own.
WebKitSettings* make_settings(const config::WindowSettings& settings) {
  WebKitSettings* web = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(web, FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(web, FALSE);
  webkit_settings_set_enable_javascript(web, settings.javascript_disabled ? FALSE : TRUE);
  if (settings.user_agent) webkit_settings_set_user_agent(web, settings.user_agent->c_str());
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
  // With neither an installed icon nor a raster, no icon is set. Rows have no padding, so the
  // stride below is width times 4, such as 256 bytes for 64 pixels.
  if (!icon || icon->rgba == nullptr) return;
  // The raster is constant data that lives as long as the process: borrowed, never freed.
  auto pixbuf = adopt(gdk_pixbuf_new_from_data(
      icon->rgba, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
      static_cast<int>(icon->height), static_cast<int>(icon->width * 4), nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
  // Also the default of windows without their own, so the About panel shows it as its logo.
  gtk_window_set_default_icon(pixbuf.get());
}

}  // namespace

// The steps depend on each other: scripts and settings exist before the view, the view before the
// ports, the ports before the signals and the signals before the load. No smart pointer owns the
// WebWindow; on_destroy frees it.
Result<void> create_web_window(PlatformClient& client, const config::WindowSettings& settings) {
  auto* self = new WebWindow;
  self->client = &client;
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
  set_icon(self->window, std::string(client.identifier()), client.window_icon());

  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(self->window, accelerators);
  // `self` still has no view or ports here. That works because menu items act only once the event
  // loop runs, when these are set.
  GtkWidget* menu_bar = build_menu_bar(client.menu(), accelerators, perform, self);
  g_object_unref(accelerators);  // the window holds it

  auto manager = adopt(webkit_user_content_manager_new());
  const std::string world(bridge::kBridgeWorldName);
  // This script gets a script world of its own, whose globals the page's code does not share.
  WebKitUserScript* world_script = webkit_user_script_new_for_world(
      client.bridge_world_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(manager.get(), world_script);
  // The content manager keeps its own reference, so this one is released at once, as in the loop
  // below.
  webkit_user_script_unref(world_script);
  // The label is passed twice because the web view shares its window's label.
  for (const std::string& script : client.page_scripts(settings.label, settings.label)) {
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager.get(), user_script);
    webkit_user_script_unref(user_script);
  }
  auto web_settings = adopt(make_settings(settings));
  // No media type needs a user gesture: the setting covers the gesture rule, the autoplay policy
  // (which by default only lets silent media start on its own) covers media with sound.
  auto policies =
      adopt(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  // The content manager and the policies can only be given at construction, so they must be
  // complete by now.
  self->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager",
                                            manager.get(), "settings", web_settings.get(),
                                            "website-policies", policies.get(), nullptr));
  GtkWidget* view = GTK_WIDGET(self->view);

  self->window_port = std::make_shared<GtkWindowPort>(
      settings.label, self->window, view,
      GtkWindowPort::Flags{settings.maximizable, settings.minimizable, settings.always_on_top});
  self->webview_port =
      std::make_shared<GtkWebviewPort>(settings.label, self->view, self->window_port);
  attach_port(self->view, self->webview_port);
  // Connected before the load starts, so messages from the first page find a receiver.
  connect_script_messages(client, manager.get(), self->webview_port);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), menu_bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);

  // The configured size is the content area: the web view gets it, the menu bar comes on top.
  int menu_height = 0;
  // A hidden widget asks for no space, so the menu bar is shown before it is measured. With 800 by
  // 600 configured and a bar 25 pixels high, the window's default size becomes 800 by 625.
  gtk_widget_show_all(menu_bar);
  gtk_widget_get_preferred_height(menu_bar, nullptr, &menu_height);
  gtk_window_set_default_size(self->window, static_cast<int>(settings.width),
                              static_cast<int>(settings.height) + menu_height);
  if (settings.center) gtk_window_set_position(self->window, GTK_WIN_POS_CENTER);
  // A move needs both coordinates; a lone x or y is ignored.
  if (settings.x && settings.y) {
    gtk_window_move(self->window, static_cast<int>(*settings.x), static_cast<int>(*settings.y));
  }

  client.webview_created(self->webview_port, self->window_port);
  // Connected first, so "native://destroyed" still reaches the page before the ports go.
  connect_window_events(self->window, self->view, self->window_port, settings.label,
                        client.event_hub());
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), self);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), self);
  g_signal_connect(self->view, "notify::uri", G_CALLBACK(on_uri_changed), self);
  g_signal_connect(self->view, "load-changed", G_CALLBACK(on_load_changed), self);
  g_signal_connect(self->view, "context-menu", G_CALLBACK(on_context_menu), nullptr);

  const std::string address = start_address(settings);
  // Set by hand so that the port has an address even before the first notify::uri.
  self->webview_port->set_url(address);
  webkit_web_view_load_uri(self->view, address.c_str());

  // Requested before the window is shown, so it can appear in that state from the start.
  if (settings.maximized) gtk_window_maximize(self->window);
  if (settings.fullscreen) gtk_window_fullscreen(self->window);
  if (settings.visible) {
    gtk_widget_show_all(window);
  } else {
    // The content is marked as shown while the window stays hidden, so showing the window alone
    // later reveals all of it.
    gtk_widget_show_all(box);
  }
  return {};
}

}  // namespace lumex::shell::gtk
