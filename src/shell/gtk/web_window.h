#pragma once
// A GTK window with the menu bar above a WebKit web view, created from window settings.

#include <webkit2/webkit2.h>

#include <string>

#include "base/result.h"
#include "config/config_record.h"
#include "shell/platform.h"

namespace lumex::shell::gtk {

// Creates and shows the window, its menu bar and web view, injects the page scripts and starts
// loading the window's address.
Result<void> create_web_window(PlatformClient& client, const config::WindowSettings& settings);

// Shows a one-line notice (such as where a download went) in the window of `view`, under the
// menu bar, until the user closes it or the next notice replaces it.
void show_notice(WebKitWebView* view, const std::string& text);

}  // namespace lumex::shell::gtk
