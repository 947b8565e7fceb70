/*
 * Turns key presses and mouse buttons into menu items, reload, history and find actions. A menu
 * item's shortcut passes through accelerator(), which rewrites it as a KeyChord with X key names,
 * and accelerated_item() walks the menu comparing those chords with the pressed one. The other key
 * functions compare the pressed chord with fixed keys. Nothing here keeps state or performs an
 * action: callers get a value, or nothing when the key means nothing here.
 */
#include "backend/keys.h"

#include <array>
#include <utility>

namespace lumex::embedded {
// A const at namespace scope is local to its source file unless declared extern.
extern const std::string_view js_history_keys;
}  // namespace lumex::embedded

namespace lumex::backend {

namespace {

// X key names of the characters and named keys a shortcut may hold (see Shortcut).
// Letters, digits and F1 to F24 are their own names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 53> kKeyNames = {{
    {"!", "exclam"},
    {"\"", "quotedbl"},
    {"#", "numbersign"},
    {"$", "dollar"},
    {"%", "percent"},
    {"&", "ampersand"},
    {"'", "apostrophe"},
    {"(", "parenleft"},
    {")", "parenright"},
    {"*", "asterisk"},
    {"+", "plus"},
    {",", "comma"},
    {"-", "minus"},
    {".", "period"},
    {"/", "slash"},
    {":", "colon"},
    {";", "semicolon"},
    {"<", "less"},
    {"=", "equal"},
    {">", "greater"},
    {"?", "question"},
    {"@", "at"},
    {"[", "bracketleft"},
    {"\\", "backslash"},
    {"]", "bracketright"},
    {"^", "asciicircum"},
    {"_", "underscore"},
    {"`", "grave"},
    {"{", "braceleft"},
    {"|", "bar"},
    {"}", "braceright"},
    {"~", "asciitilde"},
    {"Space", "space"},
    {"Tab", "Tab"},
    {"Enter", "Return"},
    {"Escape", "Escape"},
    {"Backspace", "BackSpace"},
    {"Delete", "Delete"},
    {"Insert", "Insert"},
    {"Home", "Home"},
    {"End", "End"},
    {"PageUp", "Page_Up"},
    {"PageDown", "Page_Down"},
    {"Up", "Up"},
    {"Down", "Down"},
    {"Left", "Left"},
    {"Right", "Right"},
    {"Plus", "plus"},
    {"Minus", "minus"},
    {"Comma", "comma"},
    {"Period", "period"},
    {"Slash", "slash"},
    {"Backslash", "backslash"},
}};

// Looks the key up by exact, case-sensitive match: "Enter" gives "Return", while "k" or "F5" is
// not in the table and comes back unchanged.
std::string key_name(const std::string& key) {
  for (const auto& [written, name] : kKeyNames) {
    if (written == key) return std::string(name);
  }
  return key;
}

}  // namespace

std::optional<KeyChord> accelerator(const MenuNode& item) {
  if (!item.accelerator) return std::nullopt;
  // Reached only by items that have a shortcut, so full screen gets F11 in place of its own
  // shortcut, but nothing if it has none.
  if (item.kind == MenuKind::Predefined) {
    switch (item.action) {
      case StandardAction::Hide:
      case StandardAction::HideOthers:
      case StandardAction::Minimize:
        return std::nullopt;
      case StandardAction::ToggleFullScreen:
        return KeyChord{"F11"};
      default:
        break;
    }
  }
  const Shortcut& shortcut = *item.accelerator;
  if (shortcut.key.empty()) return std::nullopt;
  // Command and Control fold into one Ctrl, so Command+Shift+Z becomes Ctrl+Shift+Z. `super` stays
  // false, so a chord pressed with Super matches no menu item.
  return KeyChord{key_name(shortcut.key), shortcut.command || shortcut.control, shortcut.shift,
                  shortcut.option};
}

std::shared_ptr<MenuNode> accelerated_item(const MenuNode& menu, const KeyChord& pressed) {
  std::shared_ptr<MenuNode> found;
  walk_items(menu, [&](const std::shared_ptr<MenuNode>& item, std::size_t) {
    // A predefined item has no enabled state of its own.
    if (!item->enabled && item->kind != MenuKind::Predefined) return Walk::Skip;
    // An item without an accelerator yields an empty optional, which equals no chord. A container
    // is entered whatever its shortcut, and the first match ends the walk.
    if (item->is_container() || accelerator(*item) != pressed) return Walk::Enter;
    found = item;
    return Walk::Stop;
  });
  return found;
}

std::optional<NavigationAction> navigation_key(const KeyChord& pressed) {
  // Chords must match in full: Shift+F5 and Ctrl+Shift+R do not reload.
  if (pressed == KeyChord{"F5"} || pressed == KeyChord{"r", true}) return NavigationAction::Reload;
  return std::nullopt;
}

std::optional<FindAction> find_key(const KeyChord& pressed, bool in_find_bar) {
  if (pressed.alt || pressed.super) return std::nullopt;
  const std::string& key = pressed.key;
  // This branch returns in every case, so the plain keys below never act with Ctrl held: Ctrl+F3
  // finds nothing.
  if (pressed.ctrl) {
    if (key == "f" && !pressed.shift) return FindAction::Open;
    if (key == "g") return pressed.shift ? FindAction::Previous : FindAction::Next;
    return std::nullopt;
  }
  if (key == "F3") return pressed.shift ? FindAction::Previous : FindAction::Next;
  if (key == "Escape" && !pressed.shift) return FindAction::Close;
  // Outside the find bar Return is no find key, so it stays free for other uses.
  if (in_find_bar && (key == "Return" || key == "KP_Enter")) {
    return pressed.shift ? FindAction::Previous : FindAction::Next;
  }
  return std::nullopt;
}

std::string_view history_keys_script() { return embedded::js_history_keys; }

std::optional<NavigationAction> navigation_button(unsigned button) {
  if (button == 8) return NavigationAction::Back;
  if (button == 9) return NavigationAction::Forward;
  return std::nullopt;
}

}  // namespace lumex::backend
