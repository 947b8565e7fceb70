#pragma once
// The one web context every web view of the application shares: website data kept under the
// application's data and cache folders (cookies included), its downloads (download_client.h) and
// who may notify (notification_relay.h).

#include <webkit2/webkit2.h>

#include "backend/backend.h"

namespace lumex::backend::gtk {

// Creates the context on first call; later calls return it.
WebKitWebContext* web_context(const Host& host);

}  // namespace lumex::backend::gtk
