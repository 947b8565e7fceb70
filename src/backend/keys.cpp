#include "backend/keys.h"

namespace lumex::backend {

std::optional<KeyChord> accelerator(const MenuItem& item) {
  if (!item.shortcut) return std::nullopt;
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
  if (shortcut.key < 'a' || shortcut.key > 'z') return std::nullopt;
  return KeyChord{std::string(1, shortcut.key), shortcut.command, shortcut.shift, shortcut.option,
                  shortcut.control};
}

std::optional<StandardAction> menu_action(const MenuModel& model, const KeyChord& pressed) {
  for (const Submenu& submenu : model.submenus) {
    for (const MenuItem& item : submenu.items) {
      if (item.kind == MenuItem::Kind::Standard && accelerator(item) == pressed) return item.action;
    }
  }
  return std::nullopt;
}

std::optional<NavigationAction> navigation_key(const KeyChord& pressed) {
  if (pressed == KeyChord{"F5"} || pressed == KeyChord{"r", true}) return NavigationAction::Reload;
  return std::nullopt;
}

std::string_view history_keys_script() {
  return R"js((function () {
  window.addEventListener('keydown', function (event) {
    if (!event.altKey || event.ctrlKey || event.shiftKey) return;
    var step = event.key === 'ArrowLeft' ? -1 : event.key === 'ArrowRight' ? 1 : 0;
    if (step === 0) return;
    // Decided once the event has reached every handler of the page.
    setTimeout(function () {
      if (!event.defaultPrevented) history.go(step);
    }, 0);
  }, true);
})();)js";
}

std::optional<NavigationAction> navigation_button(unsigned button) {
  if (button == 8) return NavigationAction::Back;
  if (button == 9) return NavigationAction::Forward;
  return std::nullopt;
}

}  // namespace lumex::backend
