#pragma once
// The menu texts lumex gives itself (the default menu's and the predefined items' default texts)
// in the user's language. A menu item keeps its stored text, which the page reads back unchanged
// in every language, and shows this one in its place; a text the page gave is shown as given.

#include <string>
#include <string_view>

namespace lumex::backend {

// The user's-language form of one of lumex's own stored menu texts ("&Copy", "About PAVIN",
// "File"), "&" marker included; empty when `stored` is not one of them.
std::string translated_menu_text(std::string_view stored);

}  // namespace lumex::backend
