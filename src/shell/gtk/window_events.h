#pragma once
// Connects a GTK window and its web view to the window-shell events (resize, move, focus, blur,
// scale, theme, drag and drop, destroyed; window-created and webview-created at once). Sizes and
// positions come from the window port, so events and window queries agree. What is connected
// lives as long as the window; the hub must outlive it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace lumex::bridge {
class EventHub;
class WindowPort;
}  // namespace lumex::bridge

namespace lumex::shell::gtk {

void connect_window_events(GtkWindow* window, WebKitWebView* view,
                           std::shared_ptr<bridge::WindowPort> port, std::string webview_label,
                           bridge::EventHub& hub);

}  // namespace lumex::shell::gtk
