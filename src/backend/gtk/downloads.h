#pragma once
// What happens to the downloads of the web context: where each goes (a free name in the download
// folder, or where the user chose for a "Save ... As"), and what its window's notice bar says
// while it runs and when it ends.

#include <webkit2/webkit2.h>

namespace lumex::backend::gtk {

void connect_downloads(WebKitWebContext* context);

}  // namespace lumex::backend::gtk
