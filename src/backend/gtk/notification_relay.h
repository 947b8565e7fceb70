#pragma once
// Desktop notifications for the application's own pages: the engine's notifications relayed to
// the desktop's notification service (platform/desktop_notifications.h). The application's origin
// may notify from the start; every other origin is refused. Each web view may show a bounded
// number a minute, with bounded texts (backend/notification_policy.h). Clicking a notification
// brings its window forward and tells the page; closing it on either side tells the other; a
// page's notifications are withdrawn when the page goes. Without a session bus or a notification
// service, notifications are dropped quietly (the page sees them closed).

#include <webkit2/webkit2.h>

#include "backend/backend.h"

namespace lumex::backend::gtk {

// Grants notifications to the application's origin in every web process of `context`, and gives
// `context` the relay its web views' notifications go through.
void setup_notifications(WebKitWebContext* context, const Host& host);

// Shows the view's notifications (permission requests and queries: permission_prompt.h).
void connect_notifications(WebKitWebView* view);

// Withdraws every notification the view's page showed, at the service and in the engine: the page
// is gone (another document committed, its web process ended, or its window is closing).
void withdraw_notifications(WebKitWebView* view);

}  // namespace lumex::backend::gtk
