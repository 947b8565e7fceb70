/*
 * Lays a thin progress bar over the top of a web view and keeps its fraction in step with the page
 * load while it is visible.
 */
#include "backend/gtk/progress_line.h"

namespace lumex::backend::gtk {

GtkWidget* overlay_with_progress_line(WebKitWebView* view, GtkWidget** line) {
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  *line = gtk_progress_bar_new();
  // The theme's thin progress line for content, drawn over the page's top edge.
  gtk_style_context_add_class(gtk_widget_get_style_context(*line), GTK_STYLE_CLASS_OSD);
  gtk_widget_set_valign(*line, GTK_ALIGN_START);
  gtk_widget_set_halign(*line, GTK_ALIGN_FILL);
  // Keeps a gtk_widget_show_all() on a parent from revealing the line.
  gtk_widget_set_no_show_all(*line, TRUE);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), *line);
  // Lets clicks on the line reach the page beneath.
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), *line, TRUE);
  return overlay;
}

void update_progress_line(GtkWidget* line, WebKitWebView* view) {
  if (!gtk_widget_get_visible(line)) return;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(line),
                                webkit_web_view_get_estimated_load_progress(view));
}

void show_progress_line(GtkWidget* line, WebKitWebView* view, bool shown) {
  if (!shown) {
    gtk_widget_hide(line);
    return;
  }
  // Must come before the update, which returns early for a hidden line.
  gtk_widget_show(line);
  update_progress_line(line, view);
}

}  // namespace lumex::backend::gtk
