#pragma once
// What happens to the downloads of the web context: whether a page may start one on its own
// (asking the user past a site's share), where each goes (a free name in the download folder, or
// where the user chose for a "Save ... As"), and what its window's notice bar says while it runs
// and when it ends.

#include <webkit2/webkit2.h>

#include <optional>

#include "base/url.h"

namespace lumex::backend::gtk {

// `app_location` tells the application's own pages from other sites.
void connect_downloads(WebKitWebContext* context, std::optional<Url> app_location);

// The user pressed a key or button in `view`: its page may start one more download.
void note_user_action(WebKitWebView* view);

}  // namespace lumex::backend::gtk
