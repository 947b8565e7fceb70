#pragma once
// A GTK window with the menu bar above a WebKit web view, created from a window spec.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "backend/backend.h"

namespace lumex::backend::gtk {

// Creates and shows the window, its menu bar and web view, injects the page scripts and starts
// loading the start address.
Result<void> create_web_window(Host& host, const WindowSpec& spec);

// The open window with this label, or nullptr.
GtkWindow* find_window(std::string_view label);

}  // namespace lumex::backend::gtk
