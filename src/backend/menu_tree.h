#pragma once
// Menus as a platform-neutral tree: the default menu and the menus the page builds. A back-end
// renders a tree (as a window's menu bar or as a context menu) and calls choose() on the item
// the user chose; the bridge's menu commands change trees (bridge/menu/menu_tree.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// One node of a menu tree. A node has at most one parent: its items change only through insert()
// and remove_at(), which keep every item's parent link, so no node sits in two places and no walk
// meets a node twice.
struct MenuNode {
  MenuNode() = default;
  MenuNode(const MenuNode&) = delete;
  MenuNode& operator=(const MenuNode&) = delete;
  ~MenuNode();

  MenuKind kind = MenuKind::MenuItem;
  std::string id;
  std::string text;  // may hold one "&" marker; what the page reads back
  // lumex's own text in the user's language, shown in place of `text` when not empty; a text the
  // page sets clears it (backend/menu_translation.h).
  std::string shown;
  bool enabled = true;
  bool checked = false;
  std::optional<Shortcut> accelerator;
  std::optional<MenuIcon> icon;
  StandardAction action = StandardAction::About;  // Predefined items only
  // Told the item's id on activation (the page's channel for the item), when set.
  std::function<void(const std::string& id)> on_activate;

  bool is_container() const { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }
  const std::vector<std::shared_ptr<MenuNode>>& items() const { return items_; }  // Menu, Submenu
  const MenuNode* parent() const { return parent_; }  // the container holding this node, or null

  // Puts `items` at `position` (at most the number of items). Every one of them must have no
  // parent and be neither this node nor one of its ancestors: the caller checks that first (the
  // page's changes go through bridge/menu/menu_tree.h, which also bounds a tree's size).
  void insert(std::size_t position, const std::vector<std::shared_ptr<MenuNode>>& items);
  void append(std::shared_ptr<MenuNode> item);
  // Takes out the item at `position` (less than the number of items); it has no parent then.
  std::shared_ptr<MenuNode> remove_at(std::size_t position);

 private:
  std::vector<std::shared_ptr<MenuNode>> items_;
  MenuNode* parent_ = nullptr;
};

// What a walk does after visiting an item: go into its items, pass over them, or end.
enum class Walk { Enter, Skip, Stop };

// Visits the items below `menu` depth first, in menu order, without recursion: `visit(item,
// level)` gets each item and its level (1 for the items of `menu`, 2 for theirs, ...).
template <class Visit>
void walk_items(const MenuNode& menu, Visit&& visit) {
  std::vector<std::pair<const MenuNode*, std::size_t>> stack{{&menu, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next == node->items().size()) {
      stack.pop_back();
      continue;
    }
    const std::shared_ptr<MenuNode>& item = node->items()[next++];
    const Walk step = visit(item, stack.size());
    if (step == Walk::Stop) return;
    if (step == Walk::Enter && !item->items().empty()) stack.emplace_back(item.get(), 0);
  }
}

// The user chose `item` (a click, its accelerator, a toggle): a check item flips its state, and
// the item's id goes to on_activate.
void choose(MenuNode& item);

// The text to display. The first "&" before a letter (of any script) is the marker and is
// dropped; "&&" shows as one "&"; every other "&" is shown as it is: one before a space, a digit,
// punctuation or nothing, and one before a letter once the marker has been found.
std::string display_text(std::string_view stored);

}  // namespace lumex::backend
