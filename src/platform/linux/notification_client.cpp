// The desktop's notification service over GDBus (org.freedesktop.Notifications on the session
// bus). Signals are taken only from the unique bus name that owns the service, followed as it
// changes hands: any other process of the user can broadcast signals with the same names, and one
// that could click a page's notification or hand the window a focus token would act for the user.
#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop_notifications.h"
#include "platform/linux/glib_owners.h"
#include "platform/linux/notify_arguments.h"

namespace lumex::platform {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

GVariant* notify_parameters(const freedesktop::NotifyArguments& arguments) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  for (const std::string& action : arguments.actions) {
    g_variant_builder_add(&actions, "s", action.c_str());
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  for (const auto& [key, value] : arguments.hints) {
    g_variant_builder_add(&hints, "{sv}", key.c_str(), g_variant_new_string(value.c_str()));
  }
  return g_variant_new("(susssasa{sv}i)", arguments.app_name.c_str(), arguments.replaces_id,
                       arguments.app_icon.c_str(), arguments.summary.c_str(),
                       arguments.body.c_str(), &actions, &hints, arguments.expire_timeout);
}

class NotificationClient final : public DesktopNotifications {
 public:
  NotificationClient(NotifierIdentity identity, Listener listener)
      : identity_(std::move(identity)), listener_(std::move(listener)) {}

  ~NotificationClient() override {
    g_cancellable_cancel(cancellable_.get());
    unsubscribe();
    if (watch_ != 0) g_bus_unwatch_name(watch_);
    if (drop_source_ != 0) g_source_remove(drop_source_);
  }

  NotificationClient(const NotificationClient&) = delete;
  NotificationClient& operator=(const NotificationClient&) = delete;

  Id show(const DesktopNotice& notice) override {
    const Id id = next_id_++;
    switch (state_) {
      case State::Idle:
        state_ = State::Connecting;
        g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), on_bus, this);
        waiting_.push_back({id, notice});
        break;
      case State::Connecting:
        waiting_.push_back({id, notice});
        break;
      case State::Ready:
        sent_.push_back(Sent{.id = id});
        send(id, notice);
        break;
      case State::Absent:
        drop(id);
        break;
    }
    return id;
  }

  void close(Id id) override {
    std::erase_if(waiting_, [id](const Waiting& waiting) { return waiting.id == id; });
    std::erase(dropping_, id);
    const auto it = std::ranges::find(sent_, id, &Sent::id);
    if (it == sent_.end()) return;
    if (it->service_id == 0) {
      it->withdrawn = true;  // closed on the service once it gives its number
      return;
    }
    close_on_service(owner_, it->service_id);
    sent_.erase(it);
  }

 private:
  enum class State {
    Idle,        // nothing shown yet: no bus asked for
    Connecting,  // the bus, the service's owner or its capabilities are on their way
    Ready,
    Absent,  // no session bus, or no service on it for now
  };
  struct Waiting {
    Id id;
    DesktopNotice notice;
  };
  struct Sent {
    Id id;
    guint32 service_id = 0;    // once Notify answered
    bool withdrawn = false;    // close() came before the service's number
    std::string activation{};  // the token the service sent for the next click
  };
  // One call in flight to the owner it was sent to; an answer from an owner since replaced is
  // stale.
  struct Call {
    NotificationClient* self;
    std::string owner;
    Id id = 0;
  };

  static bool cancelled(const GError* error) {
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  }

  static void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    GError* raw = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &raw);
    const GErrorPtr error(raw);
    if (bus == nullptr && cancelled(error.get())) return;  // the client is gone
    auto* self = static_cast<NotificationClient*>(data);
    if (bus == nullptr) {
      g_debug("no session bus for notifications: %s", error->message);
      self->state_ = State::Absent;
      self->drop_all();
      return;
    }
    self->bus_.reset(bus);
    // Follows the owner of the service's name: an activatable service is started.
    self->watch_ =
        g_bus_watch_name_on_connection(bus, kService, G_BUS_NAME_WATCHER_FLAGS_AUTO_START,
                                       on_appeared, on_vanished, self, nullptr);
  }

  static void on_appeared(GDBusConnection* bus, const char*, const char* owner, gpointer data) {
    auto* self = static_cast<NotificationClient*>(data);
    self->lost_owner();
    self->owner_ = owner;
    self->state_ = State::Connecting;
    self->subscription_ =
        g_dbus_connection_signal_subscribe(bus, owner, kInterface, nullptr, kPath, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, on_signal, self, nullptr);
    g_dbus_connection_call(bus, owner, kPath, kInterface, "GetCapabilities", nullptr,
                           G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                           self->cancellable_.get(), on_capabilities, new Call{self, owner});
  }

  static void on_vanished(GDBusConnection*, const char*, gpointer data) {
    auto* self = static_cast<NotificationClient*>(data);
    g_debug("no notification service on the session bus");
    self->lost_owner();
    self->state_ = State::Absent;
    self->drop_all();
  }

  // A call's reply, or else its error; nothing when it was cancelled (the client is going).
  struct Finished {
    GVariantPtr reply;
    GErrorPtr error;
  };
  static std::optional<Finished> finish(GObject* bus, GAsyncResult* result) {
    GError* raw = nullptr;
    Finished finished{
        GVariantPtr(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw)),
        GErrorPtr(raw)};
    if (finished.reply == nullptr && cancelled(finished.error.get())) return std::nullopt;
    return finished;
  }

  static void on_capabilities(GObject* bus, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Call> call(static_cast<Call*>(data));
    auto finished = finish(bus, result);
    if (!finished) return;
    const auto& [reply, error] = *finished;
    NotificationClient* self = call->self;
    if (call->owner != self->owner_) return;  // answered by a service since replaced
    if (reply == nullptr) {
      // A service that cannot say what it reads cannot be told how to read the text either.
      g_debug("the notification service gives no capabilities: %s", error->message);
      self->state_ = State::Absent;
      self->drop_all();
      return;
    }
    const GVariantPtr list(g_variant_get_child_value(reply.get(), 0));
    GVariantIter capabilities;
    g_variant_iter_init(&capabilities, list.get());
    const char* capability = nullptr;
    bool markup = false;
    while (g_variant_iter_next(&capabilities, "&s", &capability)) {
      if (g_strcmp0(capability, "body-markup") == 0) markup = true;
    }
    self->markup_ = markup;
    self->state_ = State::Ready;
    auto waiting = std::exchange(self->waiting_, {});
    for (const Waiting& entry : waiting) {
      self->sent_.push_back(Sent{.id = entry.id});
      self->send(entry.id, entry.notice);
    }
  }

  void send(Id id, const DesktopNotice& notice) {
    const auto arguments = freedesktop::notify_arguments(notice, identity_, markup_);
    g_dbus_connection_call(bus_.get(), owner_.c_str(), kPath, kInterface, "Notify",
                           notify_parameters(arguments), G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_.get(), on_notified,
                           new Call{this, owner_, id});
  }

  static void on_notified(GObject* bus, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Call> call(static_cast<Call*>(data));
    auto finished = finish(bus, result);
    if (!finished) return;
    const auto& [reply, error] = *finished;
    NotificationClient* self = call->self;
    guint32 service_id = 0;
    if (reply != nullptr) g_variant_get(reply.get(), "(u)", &service_id);
    const auto it = std::ranges::find(self->sent_, call->id, &Sent::id);
    if (it == self->sent_.end() || call->owner != self->owner_) {
      // Dropped meanwhile (its service went away): nothing to show, nothing to tell.
      return;
    }
    if (service_id == 0) {
      g_debug("the notification service refused a notification: %s",
              error != nullptr ? error->message : "no number given");
      self->sent_.erase(it);
      self->drop(call->id);
      return;
    }
    if (it->withdrawn) {
      self->close_on_service(call->owner, service_id);
      self->sent_.erase(it);
      return;
    }
    it->service_id = service_id;
  }

  void close_on_service(const std::string& owner, guint32 service_id) {
    g_dbus_connection_call(bus_.get(), owner.c_str(), kPath, kInterface, "CloseNotification",
                           g_variant_new("(u)", service_id), nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
  }

  static void on_signal(GDBusConnection*, const char* sender, const char*, const char*,
                        const char* signal, GVariant* parameters, gpointer data) {
    auto* self = static_cast<NotificationClient*>(data);
    // The subscription names the owner already; a signal that raced a change of owner is not
    // the current service's.
    if (self->owner_.empty() || g_strcmp0(sender, self->owner_.c_str()) != 0) return;
    guint32 service_id = 0;
    if (g_strcmp0(signal, "ActionInvoked") == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      const char* action = nullptr;
      g_variant_get(parameters, "(u&s)", &service_id, &action);
      if (action != freedesktop::kDefaultAction) return;
      const auto it = self->find_service_id(service_id);
      if (it == self->sent_.end()) return;
      const Id id = it->id;
      std::string token = std::exchange(it->activation, {});
      if (self->listener_.activated) self->listener_.activated(id, std::move(token));
    } else if (g_strcmp0(signal, "ActivationToken") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      const char* token = nullptr;
      g_variant_get(parameters, "(u&s)", &service_id, &token);
      if (const auto it = self->find_service_id(service_id); it != self->sent_.end()) {
        it->activation = token;
      }
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &service_id, &reason);
      const auto it = self->find_service_id(service_id);
      if (it == self->sent_.end()) return;
      const Id id = it->id;
      self->sent_.erase(it);
      if (self->listener_.closed) self->listener_.closed(id);
    }
  }

  std::vector<Sent>::iterator find_service_id(guint32 service_id) {
    if (service_id == 0) return sent_.end();
    return std::ranges::find(sent_, service_id, &Sent::service_id);
  }

  void unsubscribe() {
    if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
    subscription_ = 0;
  }

  // The service's owner is gone or replaced: what it showed went with it.
  void lost_owner() {
    unsubscribe();
    owner_.clear();
    markup_ = false;
    for (const Sent& sent : sent_) {
      if (!sent.withdrawn) drop(sent.id);
    }
    sent_.clear();
  }

  void drop_all() {
    for (const Waiting& waiting : waiting_) drop(waiting.id);
    waiting_.clear();
    lost_owner();
  }

  // Tells the listener, from the loop, that a notice is gone; a close() before then cancels it.
  void drop(Id id) {
    dropping_.push_back(id);
    if (drop_source_ == 0) drop_source_ = g_idle_add(on_drop, this);
  }

  static gboolean on_drop(gpointer data) {
    auto* self = static_cast<NotificationClient*>(data);
    self->drop_source_ = 0;
    for (const Id id : std::exchange(self->dropping_, {})) {
      if (self->listener_.closed) self->listener_.closed(id);
    }
    return G_SOURCE_REMOVE;
  }

  NotifierIdentity identity_;
  Listener listener_;
  State state_ = State::Idle;
  GObjectPtr<GCancellable> cancellable_{g_cancellable_new()};
  GObjectPtr<GDBusConnection> bus_;
  guint watch_ = 0;
  guint subscription_ = 0;
  std::string owner_;  // the unique name that owns the service, when one does
  bool markup_ = false;
  Id next_id_ = 1;
  guint drop_source_ = 0;
  std::vector<Waiting> waiting_;  // shown before the service was ready
  std::vector<Sent> sent_;        // handed to the current owner
  std::vector<Id> dropping_;      // gone; the listener hears so from the loop
};

}  // namespace

std::unique_ptr<DesktopNotifications> desktop_notifications(
    NotifierIdentity identity, DesktopNotifications::Listener listener) {
  return std::make_unique<NotificationClient>(std::move(identity), std::move(listener));
}

}  // namespace lumex::platform
