#pragma once
// Navigations the web view does not show itself. Addresses of schemes the engine cannot display
// (mailto:, tel:, ...) and requests for a new window (window.open, forms and links with target
// "_blank", "Open Link in New Window") stay out of the window: they go to the system opener
// through the opener's open_url command, under the same scope checks as a clicked "_blank" link,
// and a refusal is logged to the page's console. The window keeps its page either way.

#include <string>
#include <string_view>

namespace lumex::backend {

// True for the schemes the window displays itself.
bool window_shows(std::string_view url);

// The script, run in the page, that asks the opener to open `url` and logs a refusal.
std::string open_elsewhere_script(std::string_view url);

}  // namespace lumex::backend
