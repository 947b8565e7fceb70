// The GTK main loop: the native application, its ready step, and the process end after the loop.

#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "base/fatal.h"
#include "shell/gtk/bridge_transport.h"
#include "shell/gtk/web_window.h"
#include "shell/platform.h"

namespace lumex::shell::platform {

namespace {

struct LoopState {
  PlatformClient* client = nullptr;
};
LoopState g_loop;

gboolean on_loop_ready(gpointer) {
  g_loop.client->loop_ready([](const config::WindowSettings& settings) {
    return gtk::create_web_window(*g_loop.client, settings);
  });
  return G_SOURCE_REMOVE;
}

gboolean run_function(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_function(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

Result<void> run(PlatformClient& client) {
  // Windows carry the identifier as their class and instance (X11) and app id (Wayland): it
  // names the installed desktop entry, so docks group the windows under it. The application name
  // that the menu shows stays the program's own.
  g_set_application_name(application_name().c_str());
  const std::string identifier(client.identifier());
  g_set_prgname(identifier.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
  // After initialising, which sets a class of its own derived from the program name.
  gdk_set_program_class(identifier.c_str());
  g_loop.client = &client;
  gtk::register_schemes(client);
  g_idle_add_full(G_PRIORITY_HIGH, on_loop_ready, nullptr, nullptr);
  gtk_main();
  // Threads that outlive the loop (the heartbeat, the task pool) are never joined: end here
  // without running destructors under their feet.
  std::fflush(nullptr);
  _exit(0);
}

void run_on_main(std::function<void()> fn) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_function,
                             new std::function<void()>(std::move(fn)), delete_function);
}

std::string application_name() {
  if (const char* name = g_get_application_name(); name != nullptr) return name;
  return program_invocation_short_name;
}

}  // namespace lumex::shell::platform
