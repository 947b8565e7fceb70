/*
 * Passes web notifications on to the desktop's notification service and carries clicks and closes
 * back. One NotificationRelay hangs on the web context and is shared by its views, while a
 * NotificationBudget hangs on the view. A notification that is let through becomes a Shown entry,
 * tying the engine's object to the service's id. Whichever side closes first, the entry goes and
 * the other side is closed too. setup_notifications() has to run on the context first: without a
 * relay, a notification is closed instead of shown.
 */
#include "backend/gtk/notification_relay.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/gtk/gobject_ptr.h"
#include "backend/notification_policy.h"
#include "platform/desktop_notifications.h"

namespace lumex::backend::gtk {

namespace {

constexpr const char* kRelayKey = "lumex-notification-relay";
constexpr const char* kBudgetKey = "lumex-notification-budget";

using platform::DesktopNotifications;

// Un-minimises and focuses the view's window. The service's activation token, when it sent one,
// lets the window take the focus where the desktop guards it against stealing.
void bring_forward(GtkWidget* view, const std::string& activation) {
  GtkWidget* top = gtk_widget_get_toplevel(view);
  if (!GTK_IS_WINDOW(top)) return;
  GtkWindow* window = GTK_WINDOW(top);
  gtk_window_deiconify(window);
  if (!activation.empty()) {
    gtk_window_set_startup_id(window, activation.c_str());
    return;  // presents the window with the token's time
  }
  // GDK_CURRENT_TIME carries no real time, which an X11 window manager may take as a reason to
  // refuse the focus; there the server's own time replaces it.
  guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  GdkWindow* surface = gtk_widget_get_window(top);
  if (surface != nullptr && GDK_IS_X11_WINDOW(surface)) time = gdk_x11_get_server_time(surface);
#endif
  gtk_window_present_with_time(window, time);
}

// Closes the notification in the engine once the loop runs again: the engine tells the page a
// notification was shown only after the handler showing it returns, so a close inside that
// handler would come first.
void close_later(WebKitNotification* notification) {
  // The idle source owns a reference of its own, so the notification outlives the handler that was
  // given it; the destroy function drops that reference once the source has run.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) {
        webkit_notification_close(static_cast<GObjectPtr<WebKitNotification>*>(data)->get());
        return G_SOURCE_REMOVE;
      },
      new GObjectPtr<WebKitNotification>(WEBKIT_NOTIFICATION(g_object_ref(notification))),
      [](gpointer data) { delete static_cast<GObjectPtr<WebKitNotification>*>(data); });
}

// Relays the engine's notifications of every web view of one web context to the desktop.
class NotificationRelay {
 public:
  // The callbacks capture `this`, so the relay must stay at one address for as long as its client
  // lives.
  explicit NotificationRelay(platform::NotifierIdentity identity)
      : client_(platform::desktop_notifications(
            std::move(identity),
            {[this](DesktopNotifications::Id id, std::string token) { activated(id, token); },
             [this](DesktopNotifications::Id id) { closed(id); }})) {}

  void show(WebKitWebView* view, WebKitNotification* notification) {
    auto* budget = static_cast<NotificationBudget*>(g_object_get_data(G_OBJECT(view), kBudgetKey));
    if (budget != nullptr && !budget->admit(NotificationBudget::Clock::now())) {
      close_later(notification);  // as if dismissed at once: the page sees it close
      return;
    }
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    const platform::DesktopNotice notice{
        clip_notification_text(title != nullptr ? title : "", kMaxNotificationTitle),
        clip_notification_text(body != nullptr ? body : "", kMaxNotificationBody)};
    // Held by pointer because the "closed" handler keeps the entry's address, which must not
    // change when the vector grows or closes its gaps.
    auto shown = std::make_unique<Shown>(this, view, notification);
    shown->id = client_->show(notice);
    shown_.push_back(std::move(shown));
  }

  void withdraw(WebKitWebView* view) {
    // The view's entries leave `shown_` before anything is closed, so a callback arriving
    // meanwhile finds no entry and the list does not change under the loop. With entries A, B, A
    // and view A withdrawn, the move leaves null, B, null, and the erase leaves B.
    std::vector<std::unique_ptr<Shown>> gone;
    for (auto& shown : shown_) {
      if (shown->of(view)) gone.push_back(std::move(shown));
    }
    std::erase(shown_, nullptr);
    for (auto& shown : gone) {
      client_->close(shown->id);
      shown->disconnect();  // the close below is not the page's
      webkit_notification_close(shown->notification.get());
    }
  }

 private:
  // One notification a page showed, from the show until either side closes it.
  struct Shown {
    NotificationRelay* relay;
    GObjectPtr<WebKitNotification> notification;
    // Weak, so that a notification still on the desktop does not keep a closed view alive.
    GWeakRef view{};
    gulong closed_handler = 0;
    DesktopNotifications::Id id = 0;

    Shown(NotificationRelay* owner, WebKitWebView* shown_in, WebKitNotification* shown)
        : relay(owner), notification(WEBKIT_NOTIFICATION(g_object_ref(shown))) {
      g_weak_ref_init(&view, shown_in);
      closed_handler = g_signal_connect(shown, "closed", G_CALLBACK(on_page_closed), this);
    }
    ~Shown() {
      disconnect();
      g_weak_ref_clear(&view);
    }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

    // Zeroing the id makes a second call do nothing: the paths that close the notification
    // themselves disconnect early, and the destructor calls this again.
    void disconnect() {
      if (closed_handler != 0) g_signal_handler_disconnect(notification.get(), closed_handler);
      closed_handler = 0;
    }
    // Gives a strong reference, so the view cannot go while the caller uses it, or null once the
    // view is gone.
    GObjectPtr<GtkWidget> view_widget() {
      return adopt(static_cast<GtkWidget*>(g_weak_ref_get(&view)));
    }
    bool of(WebKitWebView* web_view) { return view_widget().get() == GTK_WIDGET(web_view); }
  };

  // The page closed its notification (or replaced it by one with the same tag).
  static void on_page_closed(WebKitNotification*, gpointer data) {
    auto* shown = static_cast<Shown*>(data);
    NotificationRelay* self = shown->relay;
    const auto it = std::ranges::find(self->shown_, shown, &std::unique_ptr<Shown>::get);
    if (it == self->shown_.end()) return;
    // The id is read before the erase, which destroys the entry; `shown` must not be touched after
    // that.
    self->client_->close(shown->id);
    self->shown_.erase(it);
  }

  std::vector<std::unique_ptr<Shown>>::iterator find(DesktopNotifications::Id id) {
    return std::ranges::find_if(shown_, [id](const auto& shown) { return shown->id == id; });
  }

  void activated(DesktopNotifications::Id id, const std::string& token) {
    const auto it = find(id);
    if (it == shown_.end()) return;
    // With the view gone there is no window to raise, but the engine is still told of the click.
    if (const auto view = (*it)->view_widget()) bring_forward(view.get(), token);
    webkit_notification_clicked((*it)->notification.get());
  }

  void closed(DesktopNotifications::Id id) {
    const auto it = find(id);
    if (it == shown_.end()) return;
    // Taken out of the list but kept alive to the end of the function, since its reference to the
    // notification is needed for the close.
    const std::unique_ptr<Shown> shown = std::move(*it);
    shown_.erase(it);
    shown->disconnect();  // the close below is the service's, not the page's
    webkit_notification_close(shown->notification.get());
  }

  std::unique_ptr<DesktopNotifications> client_;
  // Declared after `client_` and so destroyed before it: the entries disconnect their handlers
  // while the client still exists.
  std::vector<std::unique_ptr<Shown>> shown_;
};

NotificationRelay* relay_of(WebKitWebView* view) {
  return static_cast<NotificationRelay*>(
      g_object_get_data(G_OBJECT(webkit_web_view_get_context(view)), kRelayKey));
}

const Host& host_of(gpointer data) { return *static_cast<const Host*>(data); }

void on_initialize_permissions(WebKitWebContext* context, gpointer data) {
  GList* allowed = nullptr;
  for (const std::string& origin : notifying_origins(host_of(data).application_location())) {
    allowed = g_list_prepend(allowed, webkit_security_origin_new_for_uri(origin.c_str()));
  }
  // The null is the list of refused origins: none is named. The allowed list stays ours, so it is
  // freed below together with its origins.
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification, gpointer) {
  if (NotificationRelay* relay = relay_of(view); relay != nullptr) {
    relay->show(view, notification);
  } else {
    close_later(notification);
  }
  // TRUE tells the engine the notification is dealt with, so it does not go on to its own way of
  // showing it.
  return TRUE;
}

}  // namespace

void setup_notifications(WebKitWebContext* context, const Host& host) {
  const char* app_name = g_get_application_name();
  auto* relay =
      new NotificationRelay({app_name != nullptr ? app_name : "", std::string(host.identifier())});
  // The context owns the relay and deletes it when it goes. `host` is merely borrowed by the
  // signal below, so it must outlive the context's use of it.
  g_object_set_data_full(G_OBJECT(context), kRelayKey, relay,
                         [](gpointer data) { delete static_cast<NotificationRelay*>(data); });
  g_signal_connect(context, "initialize-notification-permissions",
                   G_CALLBACK(on_initialize_permissions), const_cast<Host*>(&host));
}

void connect_notifications(WebKitWebView* view) {
  g_object_set_data_full(G_OBJECT(view), kBudgetKey, new NotificationBudget,
                         [](gpointer data) { delete static_cast<NotificationBudget*>(data); });
  g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), nullptr);
}

void withdraw_notifications(WebKitWebView* view) {
  if (NotificationRelay* relay = relay_of(view); relay != nullptr) relay->withdraw(view);
}

}  // namespace lumex::backend::gtk
