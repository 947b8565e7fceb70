#pragma once
// Connects a GTK window and its web view to the window-shell events (resize, move, focus, blur,
// scale, theme, drag and drop, destroyed; window-created and webview-created at once). Sizes and
// positions come from the window port, so events and window queries agree. What is connected
// lives as long as the window.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "backend/backend.h"

namespace lumex::backend::gtk {

void connect_window_events(GtkWindow* window, WebKitWebView* view, std::shared_ptr<WindowPort> port,
                           std::unique_ptr<WindowEvents> events);

}  // namespace lumex::backend::gtk
