#pragma once
// A GTK window with the menu bar above a WebKit web view, created from window settings.

#include "base/result.h"
#include "config/config_record.h"
#include "shell/platform.h"

namespace lumex::shell::gtk {

// Creates and shows the window, its menu bar and web view, injects the page scripts and starts
// loading the window's address.
Result<void> create_web_window(PlatformClient& client, const config::WindowSettings& settings);

}  // namespace lumex::shell::gtk
