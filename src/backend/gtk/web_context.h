#pragma once
// The one web context every web view of the application shares: website data kept under the
// application's data and cache folders (cookies included), and downloads saved under names that
// replace no file.

#include <webkit2/webkit2.h>

#include "backend/backend.h"

namespace lumex::backend::gtk {

// Creates the context on first call; later calls return it.
WebKitWebContext* web_context(const Host& host);

}  // namespace lumex::backend::gtk
