#pragma once
// The find bar above a window's web view: a search entry, the match count ("2/3") and previous,
// next and close buttons, searching the page through the engine's find controller. Hidden until
// a find key opens it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "backend/keys.h"

namespace lumex::backend::gtk {

// The bar for `view`'s window.
GtkWidget* find_bar_new(WebKitWebView* view);

// Carries out a find key that reached the window from the web view (the page declined it).
// False when it had nothing to do: Escape while the bar is closed, or a view without a bar.
bool find_in_page(WebKitWebView* view, FindAction action);

// A new document finished loading: an open bar counts its text in that one, not the last.
void find_again_in_new_page(WebKitWebView* view);

}  // namespace lumex::backend::gtk
