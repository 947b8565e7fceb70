#pragma once
// The progress line of backend/load_progress.h, drawn by the theme's on-screen-display progress
// bar over the top edge of the web view. When it shows is the view controller's decision.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace lumex::backend::gtk {

// Puts `view` into an overlay with a hidden progress line; returns the overlay, to be packed where
// the view would be, and the line in `line`.
GtkWidget* overlay_with_progress_line(WebKitWebView* view, GtkWidget** line);

// Shows the line at the view's current progress, or hides it.
void show_progress_line(GtkWidget* line, WebKitWebView* view, bool shown);

// Follows the view's progress while the line is shown ("notify::estimated-load-progress").
void update_progress_line(GtkWidget* line, WebKitWebView* view);

}  // namespace lumex::backend::gtk
