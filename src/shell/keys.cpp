/*
 * Translates menu shortcuts into key chords and pressed keys or mouse buttons into page
 * navigation; input without a match gives an empty optional.
 */
#include "shell/keys.h"

namespace lumex::shell {

std::optional<KeyChord> accelerator(const MenuItem& item) {
  if (!item.shortcut) return std::nullopt;
  // The action is checked before the key: full screen becomes F11 whatever letter its shortcut
  // names, but an item with no shortcut has already returned.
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
  const Shortcut& shortcut = *item.shortcut;
  // Only lower-case letters pass; a digit or "," yields no accelerator.
  if (shortcut.key < 'a' || shortcut.key > 'z') return std::nullopt;
  return KeyChord{std::string(1, shortcut.key), shortcut.command, shortcut.shift, shortcut.option,
                  shortcut.control};
}

std::optional<NavigationAction> navigation_key(const KeyChord& pressed) {
  // The flags follow the order used in accelerator (command, shift, option, control), so this is
  // Option with Left.
  if (pressed == KeyChord{"Left", false, false, true}) return NavigationAction::Back;
  if (pressed == KeyChord{"Right", false, false, true}) return NavigationAction::Forward;
  if (pressed == KeyChord{"F5"} || pressed == KeyChord{"r", true}) return NavigationAction::Reload;
  return std::nullopt;
}

std::optional<NavigationAction> navigation_button(unsigned button) {
  if (button == 8) return NavigationAction::Back;
  if (button == 9) return NavigationAction::Forward;
  return std::nullopt;
}

}  // namespace lumex::shell
