#pragma once
// Desktop notifications for the application's own pages, shown by the desktop's notification
// service (org.freedesktop.Notifications on the session bus). The application's origin may notify
// from the start; every other origin is refused. Clicking a notification brings its window
// forward and tells the page; closing it on either side tells the other. Without a session bus
// or a notification service, notifications are dropped quietly (the page sees them closed).

#include <webkit2/webkit2.h>

#include "backend/backend.h"

namespace lumex::backend::gtk {

// Grants notifications to the application's origin in every web process of `context`.
void setup_notification_permissions(WebKitWebContext* context, const Host& host);

// Shows the view's notifications (permission requests and queries: permission_prompt.h).
void connect_notifications(WebKitWebView* view, const Host& host);

}  // namespace lumex::backend::gtk
