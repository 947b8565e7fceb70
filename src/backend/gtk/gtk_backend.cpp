// The GTK back-end: the native application and its main loop, custom schemes, the About panel.

#include <gtk/gtk.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "backend/backend.h"
#include "backend/gtk/accessibility.h"
#include "backend/gtk/bridge_transport.h"
#include "backend/gtk/memory_release.h"
#include "backend/gtk/web_window.h"
#include "backend/gtk/window_state_keeper.h"
#include "platform/translation.h"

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

// What the system told the toolkit about the display, so that the report says which one was
// tried (or that none was set).
std::string no_display_text() {
  std::string text = "cannot open the display (";
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (text.back() != '(') text += ", ";
    text += variable;
    text += value == nullptr ? std::string(" is not set") : " is \"" + std::string(value) + "\"";
  }
  return text + "): start it in a desktop session, or set DISPLAY or WAYLAND_DISPLAY";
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
    if (!gtk_init_check(nullptr, nullptr)) return Error{no_display_text()};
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

  bool show_start_problem(const StartProblem& problem) override {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_NONE, "%s", problem.heading.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             problem.text.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), platform::tr("_Quit"), GTK_RESPONSE_CLOSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    gtk_window_set_title(GTK_WINDOW(dialog), g_get_application_name());
    // The path in the text is long and unbroken: it wraps anywhere rather than widen the dialog.
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    GList* labels = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList* item = labels; item != nullptr; item = item->next) {
      if (GTK_IS_LABEL(item->data)) {
        gtk_label_set_line_wrap_mode(GTK_LABEL(item->data), PANGO_WRAP_WORD_CHAR);
        gtk_label_set_selectable(GTK_LABEL(item->data), TRUE);
      }
    }
    g_list_free(labels);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return true;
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
