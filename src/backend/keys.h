#pragma once
// Keys on Linux. A key press goes to the page first; only a key the page leaves alone (no
// preventDefault) reaches the menu's accelerators and the window's navigation keys. This file
// says which keys those are; docs/keys.md lists them for people.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backend/menu_model.h"
#include "backend/menu_tree.h"

namespace lumex::backend {

// One key with its modifiers. `key` is a key name as the X keyboard knows it: a lower-case
// letter or a digit, or a name such as "F11", "Left", "comma" or "Page_Up".
struct KeyChord {
  std::string key;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

// The accelerator a menu item gets on Linux, or nothing. Command becomes Ctrl where Linux agrees
// (quit, close, the editing actions); Control becomes Ctrl as well (a page item written "Ctrl+O"
// is Ctrl+O), Option becomes Alt. Of the predefined items, hiding the application and minimising
// have no accelerator (Linux has no convention for hiding an application, the window manager owns
// minimising, and pages use Ctrl+H and Ctrl+M); full screen is F11.
std::optional<KeyChord> accelerator(const MenuNode& item);

// The enabled item of `menu` (searched through its enabled submenus) whose accelerator is
// `pressed`, or null. The window activates it itself, from the menu it currently shows, so
// accelerators also work while the menu bar is hidden (in full screen).
std::shared_ptr<MenuNode> accelerated_item(const MenuNode& menu, const KeyChord& pressed);

enum class NavigationAction { Back, Forward, Reload };

// The window's own keys, acted on when the page did not handle them: F5 and Ctrl+R reload.
std::optional<NavigationAction> navigation_key(const KeyChord& pressed);

// What a find key asks of the find bar.
enum class FindAction { Open, Next, Previous, Close };

// The find keys. Ctrl+F opens the find bar (in the bar, selects what it searches for); F3 and
// Ctrl+G go to the next match and, with Shift, to the previous one; Escape closes the bar. In the
// bar's entry, Return and Shift+Return step as well. Keys pressed in the web view act only once the
// page declined them, like every key of the window's own.
std::optional<FindAction> find_key(const KeyChord& pressed, bool in_find_bar);

// Alt+Left and Alt+Right go back and forward. The engine counts every arrow key as handled (its
// default action scrolls), so only the page can tell whether it used them: this script, run in
// every page, goes back or forward after a key event that no handler of the page prevented.
std::string_view history_keys_script();

// The mouse's back (8) and forward (9) buttons.
std::optional<NavigationAction> navigation_button(unsigned button);

}  // namespace lumex::backend
