// Detached start with fork/exec (close_range, pipe2) and the freedesktop file manager over D-Bus.
#include "platform/launch.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <system_error>

#include "platform/failure.h"
#include "platform/linux/glib_owners.h"

namespace lumex::platform {

namespace {

// An application's programs on this system, in order of preference (the names its packages
// install). The opener program stands in for the names that mean "the system's default handler"
// on other systems. An application with no program here (Safari) has an empty list.
struct AppProgram {
  std::string_view application;
  std::array<std::string_view, 2> programs;  // "" ends the list
  std::string_view subcommand;
  bool opener = false;
};
constexpr std::array<AppProgram, 11> kAppPrograms{{
    {"open", {}, "", true},
    {"start", {}, "", true},
    {"xdg-open", {"xdg-open"}, ""},
    {"gio", {"gio"}, "open"},
    {"gnome-open", {"gnome-open"}, ""},
    {"kde-open", {"kde-open"}, ""},
    {"wslview", {"wslview"}, ""},
    {"Firefox", {"firefox", "firefox-esr"}, ""},
    {"Google Chrome", {"google-chrome", "google-chrome-stable"}, ""},
    {"Chromium", {"chromium", "chromium-browser"}, ""},
    {"Safari", {}, ""},
}};

constexpr int kRevealTimeoutMs = 5000;

void close_quietly(int fd) {
  if (fd >= 0) close(fd);
}

// Runs in the forked children: only async-signal-safe calls from here on.
[[noreturn]] void exec_detached(const char* program, char* const* argv, int devnull,
                                int error_pipe) {
  if (setsid() < 0) {
    const int e = errno;
    (void)!write(error_pipe, &e, sizeof e);
    _exit(127);
  }
  const pid_t grandchild = fork();
  if (grandchild != 0) {
    if (grandchild < 0) {
      const int e = errno;
      (void)!write(error_pipe, &e, sizeof e);
    }
    _exit(0);  // the intermediate child ends at once; the tool is nobody's child to wait for
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number != SIGKILL && signal_number != SIGSTOP) {
      sigaction(signal_number, &default_action, nullptr);
    }
  }
  dup2(devnull, STDIN_FILENO);
  dup2(devnull, STDOUT_FILENO);
  dup2(devnull, STDERR_FILENO);
  // Nothing else the application holds open reaches the tool.
  syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
  execv(program, argv);
  const int e = errno;
  (void)!write(error_pipe, &e, sizeof e);
  _exit(127);
}

}  // namespace

bool program_installed(std::string_view program) {
  const std::string name(program);
  gchar* path = g_find_program_in_path(name.c_str());
  const bool found = path != nullptr;
  g_free(path);
  return found;
}

std::vector<std::string> open_command(std::string_view opener_program, std::string_view target,
                                      std::optional<std::string_view> application,
                                      bool (*installed)(std::string_view)) {
  if (!application) return {std::string(opener_program), std::string(target)};
  for (const AppProgram& app : kAppPrograms) {
    if (app.application != *application) continue;
    std::string_view program = app.opener ? opener_program : std::string_view();
    for (std::string_view candidate : app.programs) {
      if (!program.empty() || candidate.empty()) break;
      if (installed(candidate)) program = candidate;
    }
    if (program.empty()) return {};
    std::vector<std::string> argv{std::string(program)};
    if (!app.subcommand.empty()) argv.emplace_back(app.subcommand);
    argv.emplace_back(target);
    return argv;
  }
  return {};
}

Failure spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return error_text(ENOENT);
  for (const std::string& arg : argv) {
    // A NUL would cut the argument short, so the tool would get another text than was checked.
    if (arg.find('\0') != std::string::npos) return error_text(EINVAL);
  }
  // An argument that looks like an option would change what the tool does.
  for (std::size_t i = 1; i < argv.size(); ++i) {
    if (argv[i].starts_with('-')) return error_text(EINVAL);
  }
  // Resolve the program here: the children may only make async-signal-safe calls.
  std::string program = argv[0];
  if (program.find('/') == std::string::npos) {
    gchar* found = g_find_program_in_path(program.c_str());
    if (found == nullptr) return error_text(ENOENT);
    program = found;
    g_free(found);
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devnull < 0) return error_text(errno);
  int error_pipe[2];
  if (pipe2(error_pipe, O_CLOEXEC) != 0) {
    const int e = errno;
    close_quietly(devnull);
    return error_text(e);
  }
  const pid_t child = fork();
  if (child == 0) exec_detached(program.c_str(), args.data(), devnull, error_pipe[1]);
  const int fork_error = errno;
  close_quietly(error_pipe[1]);
  close_quietly(devnull);
  if (child < 0) {
    close_quietly(error_pipe[0]);
    return error_text(fork_error);
  }
  // The pipe closes without data once the tool has been executed (close-on-exec); a failure to
  // start arrives as its errno.
  int start_error = 0;
  ssize_t got;
  do {
    got = read(error_pipe[0], &start_error, sizeof start_error);
  } while (got < 0 && errno == EINTR);
  close_quietly(error_pipe[0]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof start_error)) return error_text(start_error);
  return std::nullopt;
}

bool reveal_in_file_manager(const std::vector<std::string>& file_uris) {
  GError* raw_error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  GErrorPtr error(raw_error);
  if (!bus) return false;
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const std::string& uri : file_uris) g_variant_builder_add(&uris, "s", uri.c_str());
  raw_error = nullptr;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kRevealTimeoutMs, nullptr, &raw_error));
  error.reset(raw_error);
  return reply != nullptr;
}

}  // namespace lumex::platform
