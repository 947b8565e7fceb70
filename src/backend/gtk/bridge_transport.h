#pragma once
// The two roads of a page call into the dispatcher: the `bridge` custom scheme (and the `appres`
// asset scheme beside it) and the "lumex" script message channel with reply.

#include <webkit2/webkit2.h>

#include <memory>

#include "backend/backend.h"
#include "backend/gtk/ports.h"

namespace lumex::backend::gtk {

// Registers both schemes on the application's web context, as secure. Once, before any web view.
void register_schemes(Host& host);

// Lets the scheme handlers find the port of a web view.
void attach_port(WebKitWebView* view, const std::shared_ptr<GtkWebviewPort>& port);

// Registers the message handler on a web view's content manager.
void connect_script_messages(Host& host, WebKitUserContentManager* manager,
                             const std::shared_ptr<GtkWebviewPort>& port);

}  // namespace lumex::backend::gtk
