#include "backend/gtk/notifications.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/gtk/gobject_ptr.h"
#include "backend/notifications.h"

namespace lumex::backend::gtk {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The action a click on the notification's body invokes.
constexpr const char* kDefaultAction = "default";

// One notification the page showed, from the Notify call until either side closes it.
struct Shown {
  GObjectPtr<WebKitNotification> notification;
  GWeakRef view{};
  gulong closed_handler = 0;
  guint32 id = 0;            // the service's id, once Notify answered
  bool page_closed = false;  // the page closed it before the service gave its id
  std::string activation;    // the token the service sent for the next click, if any

  Shown() { g_weak_ref_init(&view, nullptr); }
  ~Shown() {
    if (closed_handler != 0) g_signal_handler_disconnect(notification.get(), closed_handler);
    g_weak_ref_clear(&view);
  }
  Shown(const Shown&) = delete;
  Shown& operator=(const Shown&) = delete;
};

// The connection to the notification service, made on first use. Main thread only.
class Service {
 public:
  static Service& get() {
    static Service* service = new Service;  // lives as long as the process
    return *service;
  }

  void set_host(const Host& host) { host_ = &host; }
  const Host* host() const { return host_; }

  void show(WebKitWebView* view, WebKitNotification* notification) {
    auto shown = std::make_unique<Shown>();
    shown->notification = adopt(WEBKIT_NOTIFICATION(g_object_ref(notification)));
    g_weak_ref_set(&shown->view, view);
    shown->closed_handler =
        g_signal_connect(notification, "closed", G_CALLBACK(on_page_closed), shown.get());
    switch (state_) {
      case State::Absent:
        drop(std::move(shown));
        return;
      case State::Ready:
        shown_.push_back(std::move(shown));
        notify(shown_.back().get());
        return;
      case State::Unknown:
        state_ = State::Connecting;
        g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, this);
        break;
      case State::Connecting:
        break;
    }
    waiting_.push_back(std::move(shown));
  }

 private:
  enum class State { Unknown, Connecting, Ready, Absent };

  // A notification that cannot be shown is closed, so the page holds none that no one sees. The
  // close waits for the loop: the engine tells the page it was shown only after the handler that
  // is showing it returns.
  static void drop(std::unique_ptr<Shown> shown) {
    gpointer notification = g_object_ref(shown->notification.get());
    shown.reset();  // disconnects first: the close below is not the page's
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
          webkit_notification_close(WEBKIT_NOTIFICATION(data));
          return G_SOURCE_REMOVE;
        },
        notification, g_object_unref);
  }

  static void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Service*>(data);
    GError* error = nullptr;
    self->bus_ = adopt(g_bus_get_finish(result, &error));
    if (self->bus_ == nullptr) {
      g_debug("no session bus for notifications: %s", error->message);
      g_error_free(error);
      self->give_up();
      return;
    }
    // Any sender: GDBus cannot match a well-known sender name by itself, and the ids matched
    // below are only those the service gave us.
    g_dbus_connection_signal_subscribe(self->bus_.get(), nullptr, kInterface, nullptr, kPath,
                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal, self, nullptr);
    g_dbus_connection_call(self->bus_.get(), kService, kPath, kInterface, "GetCapabilities",
                           nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           on_capabilities, self);
  }

  static void on_capabilities(GObject* bus, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Service*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (reply == nullptr) {
      // No notification service on the bus (or one that cannot say what it reads).
      g_debug("no notification service: %s", error->message);
      g_error_free(error);
      self->give_up();
      return;
    }
    GVariantIter* capabilities = nullptr;
    g_variant_get(reply, "(as)", &capabilities);
    const char* capability = nullptr;
    while (g_variant_iter_next(capabilities, "&s", &capability)) {
      if (g_strcmp0(capability, "body-markup") == 0) self->markup_ = true;
    }
    g_variant_iter_free(capabilities);
    g_variant_unref(reply);
    self->state_ = State::Ready;
    auto waiting = std::move(self->waiting_);
    for (auto& shown : waiting) {
      self->shown_.push_back(std::move(shown));
      self->notify(self->shown_.back().get());
    }
  }

  void give_up() {
    state_ = State::Absent;
    auto waiting = std::move(waiting_);
    for (auto& shown : waiting) drop(std::move(shown));
  }

  void notify(Shown* shown) {
    WebKitNotification* notification = shown->notification.get();
    const std::string identifier = host_ != nullptr ? std::string(host_->identifier()) : "";
    const char* app_name = g_get_application_name();
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    const std::string summary =
        notification_summary(title != nullptr ? title : "", app_name != nullptr ? app_name : "");
    const std::string text = notification_body(body != nullptr ? body : "", markup_);
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", kDefaultAction);
    g_variant_builder_add(&actions, "s", "Open");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // Names the desktop entry, so the desktop shows the notification as the application's.
    if (!identifier.empty()) {
      g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                            g_variant_new_string(identifier.c_str()));
    }
    GVariant* parameters =
        g_variant_new("(susssasa{sv}i)", app_name != nullptr ? app_name : "", 0U,
                      identifier.c_str(), summary.c_str(), text.c_str(), &actions, &hints, -1);
    // The call holds a reference of its own: the entry may be gone when the answer comes.
    g_dbus_connection_call(bus_.get(), kService, kPath, kInterface, "Notify", parameters,
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notified,
                           g_object_ref(notification));
  }

  static void on_notified(GObject* bus, GAsyncResult* result, gpointer data) {
    GObjectPtr<WebKitNotification> notification(WEBKIT_NOTIFICATION(data));
    Service& self = get();
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    const auto it = self.find(notification.get());
    if (reply == nullptr) {
      g_debug("the notification service refused a notification: %s", error->message);
      g_error_free(error);
      if (it != self.shown_.end()) {
        auto shown = std::move(*it);
        self.shown_.erase(it);
        drop(std::move(shown));
      }
      return;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    if (it == self.shown_.end()) return;
    if ((*it)->page_closed) {
      self.close_on_service(id);
      self.shown_.erase(it);
      return;
    }
    (*it)->id = id;
  }

  // The page closed its notification (or replaced it by one with the same tag).
  static void on_page_closed(WebKitNotification* notification, gpointer) {
    Service& self = get();
    const auto it = self.find(notification);
    if (it == self.shown_.end()) {
      std::erase_if(self.waiting_, [notification](const auto& shown) {
        return shown->notification.get() == notification;
      });
      return;
    }
    if ((*it)->id == 0) {
      (*it)->page_closed = true;  // closed on the service once it gives the id
      return;
    }
    self.close_on_service((*it)->id);
    self.shown_.erase(it);
  }

  void close_on_service(guint32 id) {
    g_dbus_connection_call(bus_.get(), kService, kPath, kInterface, "CloseNotification",
                           g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           nullptr, nullptr);
  }

  static void on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                        GVariant* parameters, gpointer data) {
    auto* self = static_cast<Service*>(data);
    if (g_strcmp0(signal, "ActionInvoked") == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      guint32 id = 0;
      const char* action = nullptr;
      g_variant_get(parameters, "(u&s)", &id, &action);
      if (g_strcmp0(action, kDefaultAction) == 0) self->clicked(id);
    } else if (g_strcmp0(signal, "ActivationToken") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      guint32 id = 0;
      const char* token = nullptr;
      g_variant_get(parameters, "(u&s)", &id, &token);
      if (auto it = self->find_id(id); it != self->shown_.end()) (*it)->activation = token;
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 id = 0;
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &id, &reason);
      self->closed_by_service(id);
    }
  }

  void clicked(guint32 id) {
    const auto it = find_id(id);
    if (it == shown_.end()) return;
    Shown& shown = **it;
    if (auto* view = static_cast<GtkWidget*>(g_weak_ref_get(&shown.view)); view != nullptr) {
      bring_forward(view, shown.activation);
      g_object_unref(view);
    }
    shown.activation.clear();
    webkit_notification_clicked(shown.notification.get());
  }

  void closed_by_service(guint32 id) {
    const auto it = find_id(id);
    if (it == shown_.end()) return;
    auto shown = std::move(*it);
    shown_.erase(it);
    drop(std::move(shown));
  }

  // Un-minimises and focuses the view's window. The service's activation token, when it sent one,
  // lets the window take the focus where the desktop guards it against stealing.
  static void bring_forward(GtkWidget* view, const std::string& activation) {
    GtkWidget* top = gtk_widget_get_toplevel(view);
    if (!GTK_IS_WINDOW(top)) return;
    GtkWindow* window = GTK_WINDOW(top);
    gtk_window_deiconify(window);
    if (!activation.empty()) {
      gtk_window_set_startup_id(window, activation.c_str());
      return;  // presents the window with the token's time
    }
    guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    GdkWindow* surface = gtk_widget_get_window(top);
    if (surface != nullptr && GDK_IS_X11_WINDOW(surface)) time = gdk_x11_get_server_time(surface);
#endif
    gtk_window_present_with_time(window, time);
  }

  std::vector<std::unique_ptr<Shown>>::iterator find(WebKitNotification* notification) {
    return std::ranges::find_if(shown_, [notification](const auto& shown) {
      return shown->notification.get() == notification;
    });
  }

  std::vector<std::unique_ptr<Shown>>::iterator find_id(guint32 id) {
    if (id == 0) return shown_.end();
    return std::ranges::find_if(shown_, [id](const auto& shown) { return shown->id == id; });
  }

  const Host* host_ = nullptr;
  State state_ = State::Unknown;
  GObjectPtr<GDBusConnection> bus_;
  bool markup_ = false;
  std::vector<std::unique_ptr<Shown>> waiting_;  // shown before the service answered
  std::vector<std::unique_ptr<Shown>> shown_;    // handed to the service
};

std::optional<Url> application_location() {
  const Host* host = Service::get().host();
  return host != nullptr ? host->application_location() : std::nullopt;
}

void on_initialize_permissions(WebKitWebContext* context, gpointer) {
  GList* allowed = nullptr;
  for (const std::string& origin : notifying_origins(application_location())) {
    allowed = g_list_prepend(allowed, webkit_security_origin_new_for_uri(origin.c_str()));
  }
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification, gpointer) {
  Service::get().show(view, notification);
  return TRUE;
}

}  // namespace

void setup_notification_permissions(WebKitWebContext* context, const Host& host) {
  Service::get().set_host(host);
  g_signal_connect(context, "initialize-notification-permissions",
                   G_CALLBACK(on_initialize_permissions), nullptr);
}

void connect_notifications(WebKitWebView* view, const Host& host) {
  Service::get().set_host(host);
  g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), nullptr);
}

}  // namespace lumex::backend::gtk
