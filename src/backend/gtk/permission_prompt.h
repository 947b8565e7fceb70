#pragma once
// The permission prompt bar above a window's web view: the application's own page asks for the
// microphone, camera, screen, location or clipboard, and the bar asks the user (Allow / Deny),
// one request at a time. Answers are remembered per origin and kind in a file in the data folder;
// when a remembered answer settles a request, the bar says so once per start, with Forget to
// take it back. Also answers notification requests and every navigator.permissions.query.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "backend/backend.h"

namespace lumex::backend::gtk {

// Handles the view's permission requests and queries, with the bar at the top of `box`.
void connect_permission_prompts(WebKitWebView* view, GtkBox* box, const Host& host);

// The page that asked is gone (a new document, or its process ended): every waiting request is
// refused and the bar goes.
void settle_permission_prompts(WebKitWebView* view);

}  // namespace lumex::backend::gtk
