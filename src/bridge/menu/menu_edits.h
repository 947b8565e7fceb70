#pragma once
// The operations on menu trees (backend/menu_tree.h) that the page's menu commands make: every
// change goes through them, and each checks it first and leaves the tree untouched when it fails.
// A tree stays a tree (an item has one parent, and no menu holds itself) and stays within the
// bounds below, so that every walk over it, and every rendering of it, is short.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/menu_tree.h"
#include "base/result.h"

namespace lumex::bridge {

// Levels of items below a menu (its own items are level 1, theirs level 2, ...), and items below
// it at all levels together. errors.h names both in its texts.
inline constexpr std::size_t kMaxMenuDepth = 16;
inline constexpr std::size_t kMaxMenuItems = 256;

// Reads an accelerator text such as "CmdOrCtrl+Shift+S": modifiers and one key joined by "+",
// case-insensitive. Command names (Cmd, Command, CmdOrCtrl, CommandOrControl, Super, Meta) set
// `command`, Ctrl/Control `control`, Alt/Option `option`, Shift `shift`.
Result<backend::Shortcut> parse_accelerator(std::string_view text);

std::string_view kind_name(backend::MenuKind kind);
std::optional<backend::MenuKind> kind_from_name(std::string_view name);

// An item id no other item of this process has: for items whose options give none.
std::string next_menu_item_id();

// Tree changes. Each checks its arguments first and changes nothing when it fails.
// Inserts `items` in order at `position` (0 to the number of items). Refused for an item that is
// a Menu, already has a parent (or comes twice), is `menu` or holds it, or that would take the
// tree past kMaxMenuDepth or kMaxMenuItems.
Result<void> insert_items(backend::MenuNode& menu, std::size_t position,
                          const std::vector<std::shared_ptr<backend::MenuNode>>& items);
Result<void> remove_item(backend::MenuNode& menu, const backend::MenuNode& item);
// The removed item, or null when `position` holds none.
std::shared_ptr<backend::MenuNode> remove_item_at(backend::MenuNode& menu, std::size_t position);
// The first item with this id, searching submenus depth first.
std::shared_ptr<backend::MenuNode> find_item(const backend::MenuNode& menu, std::string_view id);
// True when `node` is `menu` or lies anywhere below it.
bool contains(const backend::MenuNode& menu, const backend::MenuNode& node);
// The top of the tree that holds `node` (the node itself when it has no parent).
const backend::MenuNode& root_of(const backend::MenuNode& node);

}  // namespace lumex::bridge
