#pragma once
// When the process that runs a web view's page ends on its own (a crash, or the engine's memory
// limit), the engine starts no new one until the view loads again, keeps the last picture on
// screen and never hands back the keys it had sent to the page. The watch set up here drops what
// the page held natively, as on a navigation, shows the window's own "stopped" page and loads the
// page again, by itself or when the user chooses Reload (crash_policy.h says which).

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "backend/backend.h"

namespace lumex::backend::gtk {

// Watches the page process of `view` for the rest of the view's life. `mark_uri` is the
// application's icon as a data: URI (or empty), shown on the "stopped" page.
void watch_page_process(WebKitWebView* view, Host& host, std::shared_ptr<WebviewPort> port,
                        std::string mark_uri);

// False from the end of the page process of `view` until its next page commits: no page can
// take a key then, so the window acts on keys at once.
bool page_process_alive(WebKitWebView* view);

}  // namespace lumex::backend::gtk
