#pragma once
// The window's own pages (a load that failed, a page whose process stopped) are shown in place of
// the page at `address`, as that address: the engine's Reload and the page's own button
// (location.reload()) then load the address again. Shown under the address only as the
// unreachable one, the document would be about:blank, and its button would reload that.

#include <webkit2/webkit2.h>

#include <string>

namespace lumex::backend::gtk {

inline void show_own_page(WebKitWebView* view, const std::string& html, const char* address) {
  webkit_web_view_load_alternate_html(view, html.c_str(), address, address);
}

}  // namespace lumex::backend::gtk
