#pragma once
// The progress line of backend/load_progress.h, drawn by the theme's on-screen-display progress
// bar over the top edge of the web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "backend/backend.h"

namespace lumex::backend::gtk {

// Puts `view` into an overlay that shows its loads' progress; returns the overlay, to be packed
// where the view would be.
GtkWidget* with_load_progress(WebKitWebView* view, const Host& host);

}  // namespace lumex::backend::gtk
