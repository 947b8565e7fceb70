// The GTK back-end: the native application and its main loop, custom schemes, the About panel.

#include <gtk/gtk.h>

#include <cerrno>
#include <string>
#include <utility>

#include "backend/backend.h"
#include "backend/gtk/accessibility.h"
#include "backend/gtk/bridge_transport.h"
#include "backend/gtk/memory_release.h"
#include "backend/gtk/web_window.h"
#include "backend/gtk/window_state_keeper.h"

namespace lumex::backend::gtk {

namespace {

gboolean run_function(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_function(gpointer data) { delete static_cast<std::function<void()>*>(data); }

gboolean on_loop_ready(gpointer host) {
  static_cast<Host*>(host)->loop_ready();
  return G_SOURCE_REMOVE;
}

class GtkBackend final : public Backend {
 public:
  Result<void> init(Host& host) override {
    // Windows carry the identifier as their class and instance (X11) and app id (Wayland): it
    // names the installed desktop entry, so docks group the windows under it. The application
    // name (set_application_name()) is what people read: the accessibility tree says it too.
    const std::string identifier(host.identifier());
    g_set_prgname(identifier.c_str());
    name_application_accessible();
    if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
    // After initialising, which sets a class of its own derived from the program name.
    gdk_set_program_class(identifier.c_str());
    host_ = &host;
    keep_pages_during_bursts();
    register_schemes(host);
    return {};
  }

  void run() override {
    g_idle_add_full(G_PRIORITY_HIGH, on_loop_ready, host_, nullptr);
    gtk_main();
    save_window_state_now();
  }

  void quit() override { gtk_main_quit(); }

  void post(std::function<void()> fn) override {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_function,
                               new std::function<void()>(std::move(fn)), delete_function);
  }

  void set_application_name(std::string_view name) override {
    g_set_application_name(std::string(name).c_str());
  }

  std::string application_name() const override {
    if (const char* name = g_get_application_name(); name != nullptr) return name;
    return program_invocation_short_name;
  }

  Result<void> create_window(const WindowSpec& spec) override {
    return create_web_window(*host_, spec);
  }

  void show_about(const AboutData& about, std::string_view window) override {
    gtk_show_about_dialog(find_window(window), "program-name", about.name.c_str(), "version",
                          about.version.c_str(), "copyright",
                          about.copyright ? about.copyright->c_str() : nullptr, nullptr);
  }

 private:
  Host* host_ = nullptr;
};

}  // namespace

}  // namespace lumex::backend::gtk

namespace lumex::backend {

std::unique_ptr<Backend> make_backend() { return std::make_unique<gtk::GtkBackend>(); }

}  // namespace lumex::backend
