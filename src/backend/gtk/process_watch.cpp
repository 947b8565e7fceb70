#include "backend/gtk/process_watch.h"

#include <string>
#include <utility>

#include "backend/crash_policy.h"
#include "backend/gtk/notification_relay.h"
#include "backend/gtk/own_page.h"
#include "backend/load_failure.h"

namespace lumex::backend::gtk {

namespace {

constexpr const char* kWatchKey = "lumex-page-process";

struct PageProcess {
  WebKitWebView* view = nullptr;
  Host* host = nullptr;
  std::shared_ptr<WebviewPort> port;
  std::string mark_uri;
  PageProcessEnds ends;
  bool alive = true;
  bool stopped_page_pending = false;  // the "stopped" page is loading
  std::string reload_address;         // loaded once the "stopped" page is on screen
  guint reload_source = 0;
};

void free_watch(gpointer data) {
  auto* watch = static_cast<PageProcess*>(data);
  if (watch->reload_source != 0) g_source_remove(watch->reload_source);
  delete watch;
}

gboolean reload(gpointer data) {
  auto* watch = static_cast<PageProcess*>(data);
  watch->reload_source = 0;
  const std::string address = std::exchange(watch->reload_address, {});
  webkit_web_view_load_uri(watch->view, address.c_str());
  return G_SOURCE_REMOVE;
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* watch = static_cast<PageProcess*>(data);
  if (!watch->port->alive()) return;  // the window is going
  watch->alive = false;
  // What the dead page held natively (listeners, channels, resources, the close subscription)
  // goes now, as on a navigation: nothing of it can be answered any more.
  watch->host->page_ended(*watch->port);
  withdraw_notifications(view);

  const char* uri = webkit_web_view_get_uri(view);
  const std::string address = uri != nullptr && *uri != '\0' ? uri : watch->port->url();
  const bool reloading =
      watch->ends.ended(PageProcessEnds::Clock::now()) == PageProcessEnds::Response::ReloadNow;
  const PageStopped stopped{watch->host->menu().about.name, watch->mark_uri,
                            reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT, reloading};
  watch->reload_address = reloading ? address : std::string();
  if (watch->reload_source != 0) {
    g_source_remove(watch->reload_source);
    watch->reload_source = 0;
  }
  watch->stopped_page_pending = true;
  // Shown as the dead page's address, so Reload (the button, F5, Ctrl+R) loads it again. The
  // load starts a new process for the view.
  show_own_page(view, page_stopped_page(stopped), address.c_str());
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* watch = static_cast<PageProcess*>(data);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  watch->alive = true;
  if (!std::exchange(watch->stopped_page_pending, false)) return;
  // The "stopped" page stays on screen while the page loads again, until that one commits.
  if (!watch->reload_address.empty()) watch->reload_source = g_idle_add(reload, watch);
}

}  // namespace

void watch_page_process(WebKitWebView* view, Host& host, std::shared_ptr<WebviewPort> port,
                        std::string mark_uri) {
  auto* watch = new PageProcess;
  watch->view = view;
  watch->host = &host;
  watch->port = std::move(port);
  watch->mark_uri = std::move(mark_uri);
  g_object_set_data_full(G_OBJECT(view), kWatchKey, watch, free_watch);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), watch);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watch);
}

bool page_process_alive(WebKitWebView* view) {
  const auto* watch = static_cast<const PageProcess*>(g_object_get_data(G_OBJECT(view), kWatchKey));
  return watch == nullptr || watch->alive;
}

}  // namespace lumex::backend::gtk
