/*
 * Shows a progress line over a web view once a load of the application's page has lasted longer
 * than a delay, so quick loads show nothing. The start of a load arms a one-shot timer, on_due()
 * shows the line, and progress changes move it until the load commits or finishes. The handlers
 * share one LoadProgress, freed when the overlay is destroyed.
 */
#include "backend/gtk/load_progress.h"

#include "backend/load_progress.h"

namespace lumex::backend::gtk {

namespace {

struct LoadProgress {
  // Borrowed, like the view: the host must outlive the overlay.
  const Host* host = nullptr;
  WebKitWebView* view = nullptr;
  GtkWidget* line = nullptr;  // the progress bar
  // Zero when no timer is pending.
  guint timer = 0;            // runs from the start of a load of the application's page
};

void update(WebKitWebView* view, LoadProgress* self) {
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(self->line),
                                webkit_web_view_get_estimated_load_progress(view));
}

void on_progress(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<LoadProgress*>(data);
  // A hidden line can lag behind, as on_due() reads the current progress before showing it.
  if (gtk_widget_get_visible(self->line)) update(view, self);
}

void stop(LoadProgress* self) {
  if (self->timer != 0) g_source_remove(self->timer);
  self->timer = 0;
  gtk_widget_hide(self->line);
}

struct Due {
  WebKitWebView* view;
  LoadProgress* self;
};

gboolean on_due(gpointer data) {
  auto* due = static_cast<Due*>(data);
  // The source ends with this call; a stale id would make stop() remove a source that no longer
  // exists.
  due->self->timer = 0;
  update(due->view, due->self);
  gtk_widget_show(due->self->line);
  return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<LoadProgress*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED: {
      // A load can start before the last one ended, so its timer and line go first, even if the
      // new address shows none.
      stop(self);
      const char* address = webkit_web_view_get_uri(view);
      if (address == nullptr || !shows_load_progress(address, self->host->application_location())) {
        return;
      }
      // GLib runs the deleter both after the timer fires and when it is removed early, so Due is
      // freed either way.
      self->timer = g_timeout_add_full(
          G_PRIORITY_DEFAULT, static_cast<guint>(kLoadProgressDelay.count()), on_due,
          new Due{view, self}, [](gpointer due) { delete static_cast<Due*>(due); });
      return;
    }
    // Still the same load: the delay keeps counting from its start.
    case WEBKIT_LOAD_REDIRECTED:
      return;
    case WEBKIT_LOAD_COMMITTED:
    // Also reached by a load that failed before it committed.
    case WEBKIT_LOAD_FINISHED:
      stop(self);
      return;
  }
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<LoadProgress*>(data);
  if (self->timer != 0) g_source_remove(self->timer);
  // The view may outlive the overlay if something else holds it, and its signals must not reach
  // the freed struct.
  g_signal_handlers_disconnect_by_data(self->view, self);
  delete self;
}

}  // namespace

GtkWidget* with_load_progress(WebKitWebView* view, const Host& host) {
  auto* self = new LoadProgress{&host, view};
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  self->line = gtk_progress_bar_new();
  // The theme's thin progress line for content, drawn over the page's top edge.
  gtk_style_context_add_class(gtk_widget_get_style_context(self->line), GTK_STYLE_CLASS_OSD);
  gtk_widget_set_valign(self->line, GTK_ALIGN_START);
  gtk_widget_set_halign(self->line, GTK_ALIGN_FILL);
  // Keeps a show_all on the window from revealing the line before a load is due.
  gtk_widget_set_no_show_all(self->line, TRUE);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), self->line);
  // Lets clicks on the line reach the page below it.
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), self->line, TRUE);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), self);
  g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(on_progress), self);
  g_signal_connect(overlay, "destroy", G_CALLBACK(on_destroy), self);
  return overlay;
}

}  // namespace lumex::backend::gtk
