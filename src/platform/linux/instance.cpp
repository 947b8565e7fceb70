// The instance lock is flock(2) on a file beside the website data; the hand-over is the
// freedesktop application interface's Activate method on the user's session bus, under the
// application's identifier as its bus name.
#include "platform/instance.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace lumex::platform {

namespace {

constexpr const char* kInterface = "org.freedesktop.Application";
constexpr const char* kIntrospection =
    "<node><interface name='org.freedesktop.Application'>"
    "<method name='Activate'><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "</interface></node>";
// The running program answers at once; a longer wait means it is stuck.
constexpr int kAnswerTimeoutMs = 5000;

std::string error_text(int error_number) {
  return std::error_code(error_number, std::generic_category()).message();
}

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GVariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// The object path the interface names for an application id: dots become slashes, dashes
// underscores ("app.lumex" -> "/app/lumex").
std::string object_path(std::string_view identifier) {
  std::string path = "/";
  for (char c : identifier) path += c == '.' ? '/' : c == '-' ? '_' : c;
  return path;
}

bool usable_name(const std::string& name) {
  return g_dbus_is_name(name.c_str()) && !g_dbus_is_unique_name(name.c_str());
}

long read_holder(int fd) {
  char text[32] = {};
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  if (got <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return end != text && pid > 0 ? pid : 0;
}

void write_holder(int fd) {
  const std::string text = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) != 0) return;
  // Only informative (the lock itself decides): a short write does no harm.
  [[maybe_unused]] const ssize_t written = pwrite(fd, text.data(), text.size(), 0);
}

// What a running program keeps for the rest of its life to answer later starts.
struct Listener {
  std::string name;
  std::string path;
  std::function<void(std::string)> come_forward;
  GDBusNodeInfo* interface = nullptr;
};

std::string startup_token(GVariant* platform_data) {
  for (const char* key : {"activation-token", "desktop-startup-id"}) {
    const char* token = nullptr;
    if (g_variant_lookup(platform_data, key, "&s", &token) && token != nullptr && *token != '\0') {
      return token;
    }
  }
  return {};
}

void on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* listener = static_cast<Listener*>(data);
  if (g_strcmp0(method, "Activate") != 0) {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");
    return;
  }
  GVariant* platform_data = g_variant_get_child_value(parameters, 0);
  std::string token = startup_token(platform_data);
  g_variant_unref(platform_data);
  listener->come_forward(std::move(token));
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

constexpr GDBusInterfaceVTable kVTable = {on_method_call, nullptr, nullptr, {}};

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  auto* listener = static_cast<Listener*>(data);
  GError* raw_error = nullptr;
  // Kept for the rest of the process's life, as is the listener.
  GDBusConnection* bus = g_bus_get_finish(result, &raw_error);
  GErrorPtr error(raw_error);
  if (bus == nullptr) return;  // no session: the lock alone keeps the data safe
  // The bus going away must not end the application.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  listener->interface = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  if (listener->interface == nullptr) return;
  const guint registered = g_dbus_connection_register_object(bus, listener->path.c_str(),
                                                             listener->interface->interfaces[0],
                                                             &kVTable, listener, nullptr, nullptr);
  if (registered == 0) return;
  // Exported before the name is asked for, so whoever sees the name finds the method. A name
  // that another program holds (one with other website data) is not waited for.
  g_bus_own_name_on_connection(bus, listener->name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                               nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

InstanceLock lock_instance(const std::string& path) {
  InstanceLock lock;
  if (const auto slash = path.rfind('/'); slash != std::string::npos && slash > 0) {
    g_mkdir_with_parents(path.substr(0, slash).c_str(), 0700);
  }
  // Close-on-exec: a program started from here must not keep the lock after this process ends.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    lock.error = error_text(errno);
    return lock;
  }
  int locked;
  do {
    locked = flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    write_holder(fd);
    lock.state = InstanceLock::State::Held;
    return lock;  // the descriptor stays open, and the lock held, until the process ends
  }
  if (errno == EWOULDBLOCK) {
    lock.state = InstanceLock::State::Taken;
    lock.holder = read_holder(fd);
  } else {
    lock.error = error_text(errno);
  }
  close(fd);
  return lock;
}

Handover hand_over(std::string_view identifier) {
  const std::string name(identifier);
  if (!usable_name(name)) {
    return {Handover::State::NoSession, "the identifier " + name + " is not a bus name"};
  }
  GError* raw_error = nullptr;
  std::unique_ptr<GDBusConnection, GObjectUnref> bus(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  GErrorPtr error(raw_error);
  if (!bus) return {Handover::State::NoSession, error ? error->message : "no session bus"};
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);

  GVariantBuilder platform_data;
  g_variant_builder_init(&platform_data, G_VARIANT_TYPE("a{sv}"));
  // How the desktop lets a launched program take the focus: X11 startup notification and the
  // Wayland activation protocol. The running program presents its window with it.
  for (const auto& [variable, key] : {std::pair{"DESKTOP_STARTUP_ID", "desktop-startup-id"},
                                      std::pair{"XDG_ACTIVATION_TOKEN", "activation-token"}}) {
    if (const char* token = std::getenv(variable); token != nullptr && *token != '\0') {
      g_variant_builder_add(&platform_data, "{sv}", key, g_variant_new_string(token));
    }
  }
  raw_error = nullptr;
  const std::string path = object_path(identifier);
  std::unique_ptr<GVariant, GVariantUnref> reply(g_dbus_connection_call_sync(
      bus.get(), name.c_str(), path.c_str(), kInterface, "Activate",
      g_variant_new("(a{sv})", &platform_data), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
      kAnswerTimeoutMs, nullptr, &raw_error));
  error.reset(raw_error);
  if (reply) return {Handover::State::Done, {}};
  if (g_dbus_error_is_remote_error(error.get())) {
    char* remote = g_dbus_error_get_remote_error(error.get());
    const bool absent = g_strcmp0(remote, "org.freedesktop.DBus.Error.ServiceUnknown") == 0 ||
                        g_strcmp0(remote, "org.freedesktop.DBus.Error.NameHasNoOwner") == 0;
    g_free(remote);
    g_dbus_error_strip_remote_error(error.get());
    if (absent) return {Handover::State::NotListening, error->message};
  }
  return {Handover::State::Failed, error->message};
}

void accept_handovers(std::string_view identifier,
                      std::function<void(std::string startup_token)> come_forward) {
  const std::string name(identifier);
  if (!usable_name(name)) return;
  auto* listener = new Listener{name, object_path(identifier), std::move(come_forward)};
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, listener);
}

}  // namespace lumex::platform
