/*
 * Applies checked edits to trees of menu nodes, and translates the kind names and shortcut texts
 * that go with them. An insertion measures the target tree from its root and each new subtree, and
 * touches the menu only after the whole list has passed. Removal works on a menu's direct
 * children, while the search by id goes through the levels below. The functions take no lock, so
 * edits of one tree must not overlap.
 */
#include "bridge/menu/menu_edits.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <unordered_set>
#include <utility>

#include "base/ascii.h"
#include "bridge/errors.h"

static_assert(lumex::bridge::kMaxMenuDepth == 16 && lumex::bridge::kMaxMenuItems == 256,
              "the texts of errors.h name the bounds");

namespace lumex::bridge {

namespace {

// Both lookups read this table, so a name maps back to its kind. The count must match the entries:
// a larger one would add pairs with an empty name, which kind_from_name() would then accept.
constexpr std::array<std::pair<backend::MenuKind, std::string_view>, 6> kKindNames = {{
    {backend::MenuKind::Menu, "Menu"},
    {backend::MenuKind::MenuItem, "MenuItem"},
    {backend::MenuKind::Predefined, "Predefined"},
    {backend::MenuKind::Submenu, "Submenu"},
    {backend::MenuKind::Check, "Check"},
    {backend::MenuKind::Icon, "Icon"},
}};

// Key names a shortcut may use besides single characters, in their display form.
constexpr std::array<std::string_view, 21> kNamedKeys = {
    "Space", "Tab",  "Enter",  "Escape",   "Backspace", "Delete", "Insert",
    "Home",  "End",  "PageUp", "PageDown", "Up",        "Down",   "Left",
    "Right", "Plus", "Minus",  "Comma",    "Period",    "Slash",  "Backslash",
};

// Gives the spelling that a shortcut stores, or nothing when the token names no key. A single
// letter is lowered ("S" gives "s"), while longer names take their display form ("pageup" gives
// "PageUp").
std::optional<std::string> key_of(std::string_view token) {
  if (token.size() == 1) {
    const auto c = static_cast<unsigned char>(token[0]);
    if (std::isalnum(c) || std::ispunct(c)) return std::string(1, ascii_lower(token[0]));
    return std::nullopt;
  }
  const std::string name = ascii_lowered(token);
  // At most two characters follow the "f", so std::stoi cannot overflow. "f24" gives "F24"; "f0"
  // and "f25" fall through, match no named key and are refused.
  if (name.size() <= 3 && name[0] == 'f') {
    const std::string digits = name.substr(1);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), ::isdigit)) {
      const int n = std::stoi(digits);
      if (n >= 1 && n <= 24) return "F" + std::to_string(n);
    }
  }
  for (std::string_view known : kNamedKeys) {
    if (ascii_iequals(known, name)) return std::string(known);
  }
  if (name == "return") return "Enter";
  if (name == "esc") return "Escape";
  return std::nullopt;
}

}  // namespace

std::string_view kind_name(backend::MenuKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  return {};
}

std::optional<backend::MenuKind> kind_from_name(std::string_view name) {
  for (const auto& [k, known] : kKindNames) {
    if (known == name) return k;
  }
  return std::nullopt;
}

// Cuts the text at each "+" and turns every token into a modifier flag or the key:
// "CmdOrCtrl+Shift+S" sets command, then shift, then the key "s". A repeated modifier is accepted.
Result<backend::Shortcut> parse_accelerator(std::string_view text) {
  backend::Shortcut shortcut;
  bool have_key = false;
  std::size_t start = 0;
  // With <= an empty last token is still seen: "Ctrl+S+" comes round once more with start at 7,
  // its size, and is refused. With < it would pass as "Ctrl+S".
  while (start <= text.size()) {
    std::size_t end = text.find('+', start);
    // A "+" right after a separator is the key itself ("Ctrl++").
    if (end == start && end + 1 == text.size()) end = text.size();
    if (end == std::string_view::npos) end = text.size();
    const std::string_view token = text.substr(start, end - start);
    if (token.empty()) return Error{errors::invalid_accelerator(text)};
    if (have_key) return Error{errors::invalid_accelerator(text)};  // the key comes last
    const std::string name = ascii_lowered(token);
    if (name == "cmd" || name == "command" || name == "cmdorctrl" || name == "commandorcontrol" ||
        name == "cmdorcontrol" || name == "commandorctrl" || name == "super" || name == "meta") {
      shortcut.command = true;
    } else if (name == "ctrl" || name == "control") {
      shortcut.control = true;
    } else if (name == "alt" || name == "option") {
      shortcut.option = true;
    } else if (name == "shift") {
      shortcut.shift = true;
    } else if (auto key = key_of(token)) {
      shortcut.key = std::move(*key);
      have_key = true;
    } else {
      return Error{errors::invalid_accelerator(text)};
    }
    start = end + 1;
  }
  if (!have_key) return Error{errors::invalid_accelerator(text)};
  return shortcut;
}

std::string next_menu_item_id() {
  static std::atomic<std::uint64_t> next{1};
  return "lumex-menu-item-" + std::to_string(next.fetch_add(1));
}

bool contains(const backend::MenuNode& menu, const backend::MenuNode& node) {
  for (const backend::MenuNode* at = &node; at != nullptr; at = at->parent()) {
    if (at == &menu) return true;
  }
  return false;
}

const backend::MenuNode& root_of(const backend::MenuNode& node) {
  const backend::MenuNode* at = &node;
  while (at->parent() != nullptr) at = at->parent();
  return *at;
}

namespace {

// Levels above `node` in its tree: 0 for a top.
std::size_t level_of(const backend::MenuNode& node) {
  std::size_t level = 0;
  for (const backend::MenuNode* at = node.parent(); at != nullptr; at = at->parent()) ++level;
  return level;
}

struct Extent {
  std::size_t items = 0;   // below the node, at all levels
  std::size_t levels = 0;  // below the node: 0 for a leaf
};

Extent extent_of(const backend::MenuNode& node) {
  Extent extent;
  backend::walk_items(node, [&](const std::shared_ptr<backend::MenuNode>&, std::size_t level) {
    ++extent.items;
    extent.levels = std::max(extent.levels, level);
    return backend::Walk::Enter;
  });
  return extent;
}

}  // namespace

Result<void> insert_items(backend::MenuNode& menu, std::size_t position,
                          const std::vector<std::shared_ptr<backend::MenuNode>>& items) {
  if (!menu.is_container()) return Error{errors::menu_not_container(kind_name(menu.kind))};
  if (position > menu.items().size()) {
    return Error{errors::menu_position_out_of_range(position, menu.items().size())};
  }
  const std::size_t level = level_of(menu);
  // Counted from the root, because the bound on items holds for the whole tree and not just for
  // the menu being filled.
  std::size_t total = extent_of(root_of(menu)).items;
  std::unordered_set<const backend::MenuNode*> seen;
  for (auto item = items.begin(); item != items.end(); ++item) {
    if ((*item)->kind == backend::MenuKind::Menu) return Error{std::string(errors::kMenuInMenu)};
    // Putting `menu` or one of its ancestors below itself would close a loop, and the climbs in
    // contains() and root_of() might never end.
    if (contains(**item, menu)) return Error{std::string(errors::kMenuContainsItself)};
    // An item listed twice still has no parent here, so only the set notices its second entry.
    if ((*item)->parent() != nullptr || !seen.insert(item->get()).second) {
      return Error{std::string(errors::kMenuItemHasParent)};
    }
    const Extent extent = extent_of(**item);
    // For a menu at level 2 and a new submenu with one level of items, the deepest level becomes 2
    // + 1 + 1 = 4.
    if (level + 1 + extent.levels > kMaxMenuDepth) {
      return Error{std::string(errors::kMenuTooDeep)};
    }
    // The sum runs on across the list: from 250 items, a submenu holding four makes 255, a leaf
    // makes 256, and one more leaf is refused.
    total += 1 + extent.items;
    if (total > kMaxMenuItems) return Error{std::string(errors::kMenuTooLarge)};
  }
  menu.insert(position, items);
  return {};
}

// Compares direct children by address, so an item deeper down must be removed through the submenu
// that holds it.
Result<void> remove_item(backend::MenuNode& menu, const backend::MenuNode& item) {
  if (!menu.is_container()) return Error{errors::menu_not_container(kind_name(menu.kind))};
  const auto& held = menu.items();
  auto found = std::find_if(held.begin(), held.end(),
                            [&](const auto& child) { return child.get() == &item; });
  if (found == held.end()) return Error{std::string(errors::kMenuItemNotInMenu)};
  menu.remove_at(static_cast<std::size_t>(found - held.begin()));
  return {};
}

std::shared_ptr<backend::MenuNode> remove_item_at(backend::MenuNode& menu, std::size_t position) {
  if (position >= menu.items().size()) return nullptr;
  return menu.remove_at(position);
}

std::shared_ptr<backend::MenuNode> find_item(const backend::MenuNode& menu, std::string_view id) {
  std::shared_ptr<backend::MenuNode> found;
  backend::walk_items(menu, [&](const std::shared_ptr<backend::MenuNode>& item, std::size_t) {
    if (item->id != id) return backend::Walk::Enter;
    found = item;
    return backend::Walk::Stop;
  });
  return found;
}

}  // namespace lumex::bridge
