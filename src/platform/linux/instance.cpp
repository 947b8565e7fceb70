// The instance lock is flock(2) on a file beside the website data; the hand-over is the
// freedesktop application interface's Activate method on the user's session bus, under the
// application's identifier as its bus name.
#include "platform/instance.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/failure.h"
#include "platform/linux/glib_owners.h"

namespace lumex::platform {

namespace {

constexpr const char* kInterface = "org.freedesktop.Application";
constexpr const char* kIntrospection =
    "<node><interface name='org.freedesktop.Application'>"
    "<method name='Activate'><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "</interface></node>";
// The running program answers at once; a longer wait means it is stuck.
constexpr int kAnswerTimeoutMs = 5000;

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
  std::function<void()> session_ended;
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

void on_closed(GDBusConnection*, gboolean, GError*, gpointer data) {
  auto* listener = static_cast<Listener*>(data);
  if (auto ended = std::exchange(listener->session_ended, nullptr)) ended();
}

constexpr GDBusInterfaceVTable kVTable = {on_method_call, nullptr, nullptr, {}};

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  auto* listener = static_cast<Listener*>(data);
  GError* raw_error = nullptr;
  // Kept for the rest of the process's life, as is the listener.
  GDBusConnection* bus = g_bus_get_finish(result, &raw_error);
  GErrorPtr error(raw_error);
  if (bus == nullptr) return;  // no session: the lock alone keeps the data safe
  // The bus goes away when the session ends (a logout). The engine's network process ends with
  // it, and a program that stayed would show a page whose storage no longer works: the
  // application ends then as on Quit, which keeps what the page stored. Not through the
  // connection's own exit-on-close, which ends the process by a signal, with no clean end.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  g_signal_connect(bus, "closed", G_CALLBACK(on_closed), listener);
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

// Held while the lock entry is looked at, opened or replaced, so that two starts never act on
// what the other is changing: one that found a link cannot remove the file another start has just
// put in its place. Held for a moment only; a holder that never lets go is not waited for long.
class FolderGuard {
 public:
  explicit FolderGuard(int folder) : folder_(folder) {
    for (int attempt = 0; attempt < kGuardAttempts; ++attempt) {
      if (flock(folder_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
      }
      // A file system without locks: the lock file's own lock then says so.
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      usleep(kGuardPauseUs);
    }
    busy_ = true;
  }
  ~FolderGuard() {
    if (held_) flock(folder_, LOCK_UN);
  }
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;
  bool busy() const { return busy_; }  // another process kept it all the while

 private:
  static constexpr int kGuardAttempts = 200;
  static constexpr useconds_t kGuardPauseUs = 10'000;
  int folder_;
  bool held_ = false;
  bool busy_ = false;
};

struct Fd {
  int fd = -1;
  explicit Fd(int value) : fd(value) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Why the entry `info` describes is not a lock file this process may write, or nothing when it is
// one.
std::optional<std::string> foreign_entry(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (S_ISDIR(info.st_mode)) return "it is a folder";
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  if (info.st_uid != geteuid()) return "it belongs to another user";
  if (info.st_nlink != 1) return "the file has other names as well";
  return std::nullopt;
}

// Moves the entry `name` in `folder` out of the way, never through it: unlinking removes a
// link, not its target, and one name of a file, not its other names.
std::string set_aside(int folder, const std::string& name, const struct stat& info) {
  if (!S_ISDIR(info.st_mode)) {
    if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
      return "cannot remove it: " + error_text(errno);
    }
    return "removed it";
  }
  if (unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0) return "removed the empty folder";
  if (errno != ENOTEMPTY && errno != EEXIST) return "cannot remove it: " + error_text(errno);
  // Something of the user's may be inside: kept, under a name that says what it was.
  const std::string aside = name + ".set-aside-" + std::to_string(time(nullptr));
  if (renameat2(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) != 0) {
    return "cannot move it aside: " + error_text(errno);
  }
  return "renamed the folder to " + aside;
}

InstanceLock lock_open_file(int fd) {
  InstanceLock lock;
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

InstanceLock take_lock(const std::string& path, bool replace) {
  InstanceLock lock;
  const auto slash = path.rfind('/');
  const std::string folder_path = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (slash != std::string::npos && slash > 0) g_mkdir_with_parents(folder_path.c_str(), 0700);
  Fd folder(
      open(folder_path.empty() ? "/" : folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd < 0) {
    lock.error = error_text(errno);
    return lock;
  }
  const FolderGuard guard(folder.fd);
  if (guard.busy()) {
    lock.error = "another process keeps the folder " + folder_path + " locked";
    return lock;
  }
  std::string replaced;
  for (int round = 0; round < 2; ++round) {
    std::optional<std::string> foreign;
    // Close-on-exec: a program started from here must not keep the lock after this process ends.
    // Never through a link, and no waiting on a special file that stands there.
    const int fd = openat(folder.fd, name.c_str(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
      const int error = errno;
      struct stat entry;
      if (fstatat(folder.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        lock.error = error_text(error);  // the folder is the trouble: nothing to replace
        return lock;
      }
      foreign = foreign_entry(entry).value_or("it cannot be opened: " + error_text(error));
    } else {
      struct stat opened {};
      foreign = fstat(fd, &opened) != 0 ? error_text(errno) : foreign_entry(opened);
      if (!foreign) {
        lock = lock_open_file(fd);
        if (lock.state == InstanceLock::State::Held) lock.error = replaced;
        return lock;
      }
      // A file of another kind that a running program holds (given another name since) is still
      // its lock: never replaced from under it, never written.
      const bool held =
          S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      if (held) {
        lock.state = InstanceLock::State::Taken;
        lock.holder = read_holder(fd);
      }
      close(fd);
      if (held) return lock;
    }
    struct stat entry;
    if (!replace || round > 0 ||
        fstatat(folder.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      lock.error =
          replaced.empty() ? path + " is not a lock file of this program: " + *foreign : replaced;
      lock.replaceable = true;
      return lock;
    }
    replaced = path + " was not a lock file of this program (" + *foreign +
               "): " + set_aside(folder.fd, name, entry);
  }
  return lock;
}

}  // namespace

InstanceLock lock_instance(const std::string& path) { return take_lock(path, false); }

InstanceLock replace_instance_lock(const std::string& path) { return take_lock(path, true); }

Handover hand_over(std::string_view identifier) {
  const std::string name(identifier);
  if (!usable_name(name)) {
    return {Handover::State::NoSession, "the identifier " + name + " is not a bus name"};
  }
  GError* raw_error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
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
  GVariantPtr reply(g_dbus_connection_call_sync(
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
                      std::function<void(std::string startup_token)> come_forward,
                      std::function<void()> session_ended) {
  const std::string name(identifier);
  if (!usable_name(name)) return;
  auto* listener = new Listener{name, object_path(identifier), std::move(come_forward),
                                std::move(session_ended)};
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, listener);
}

}  // namespace lumex::platform
