#pragma once
// Menus as a platform-neutral tree: the default menu and the menus the page builds. A back-end
// renders a tree (as a window's menu bar or as a context menu) and calls activate() on the item
// the user chose; the bridge's menu commands change trees (bridge/menu/menu_tree.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumex::backend {

// The standard actions of predefined items and of the default menu.
enum class StandardAction {
  About,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  BringAllToFront,
  Quit,
  CloseWindow,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  ToggleFullScreen,
  Minimize,
  Zoom,
  Separator,
};

// A keyboard shortcut: Command, Option, Control and Shift modifiers plus one key. `key` is a
// lower-case letter or digit, a punctuation character, or a key name ("F5", "Space", "Up").
struct Shortcut {
  std::string key;
  bool command = false;
  bool shift = false;
  bool option = false;
  bool control = false;
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// An RGBA raster: 8 bits per channel, rows without padding.
struct RgbaImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

enum class MenuKind { Menu, MenuItem, Predefined, Submenu, Check, Icon };

// An item icon: an image the page made, or a file path.
struct MenuIcon {
  std::shared_ptr<const RgbaImage> image;
  std::string path;
};

struct MenuNode {
  MenuKind kind = MenuKind::MenuItem;
  std::string id;
  std::string text;  // may hold one "&" marker
  bool enabled = true;
  bool checked = false;
  std::optional<Shortcut> accelerator;
  std::optional<MenuIcon> icon;
  StandardAction action = StandardAction::About;  // Predefined items only
  std::vector<std::shared_ptr<MenuNode>> items;   // Menu and Submenu only
  // Told the item's id on activation (the page's channel for the item), when set.
  std::function<void(const std::string& id)> on_activate;

  bool is_container() const { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }
};

// An activation of `item` (a click, its accelerator, a toggle): a check item flips its state, and
// the item's id goes to on_activate.
void activate(MenuNode& item);

// The text to display: the stored text without its "&" marker.
std::string display_text(std::string_view stored);

}  // namespace lumex::backend
