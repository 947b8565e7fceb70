#pragma once
// Navigations the web view does not show itself. Addresses of schemes the engine cannot display
// (mailto:, tel:, ...) and requests for a new window (window.open, forms and links with target
// "_blank", "Open Link in New Window") stay out of the window: they go to the system opener
// through the opener's open_url command, under the same scope checks as a clicked "_blank" link,
// and a refusal is logged to the page's console. The window keeps its page either way.
// Such a navigation goes out only when a click or key of the user led to it: the engine does not
// say which frame navigates, and the command runs with the rights of the window's page, so
// otherwise any frame of any origin could start the mail or phone handler at will. (The engine
// itself lets a script open a new window only on a click or key.)

#include <string>
#include <string_view>

namespace lumex::backend {

// Where a navigation to `url` goes. The window shows the web's schemes and the shell's own
// addresses (appres://localhost, bridge://localhost); an address of another host on the shell's
// schemes goes nowhere, since nothing there is the application's and it must not take on the
// rights of a local page; addresses of other schemes go to the system opener.
enum class NavigationTarget { Window, Opener, Nowhere };
NavigationTarget navigation_target(std::string_view url);

// The script, run in the page, that asks the opener to open `url` and logs a refusal; when no
// click or key of the user led to it (`by_user` false), it only logs the refusal.
std::string open_elsewhere_script(std::string_view url, bool by_user);

}  // namespace lumex::backend
