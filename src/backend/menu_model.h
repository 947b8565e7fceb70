#pragma once
// The default menu bar as platform-neutral data: six submenus of items, each item a stored text
// (with an optional "&" marker), a shortcut and a standard action. Back-ends render it.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backend/menu_tree.h"

namespace lumex::backend {

// An item with a standard action, as the default menu shows it and as a page names it.
struct PredefinedItem {
  std::string_view name;  // as the page names it ("Copy", "CloseWindow", ...)
  StandardAction action;
  // Stored form, may hold one "&" marker; "About ", "Hide " and "Quit " end in a space and get
  // the application's name.
  std::string_view text;
  std::optional<Shortcut> shortcut;
};

// Every predefined item, one per standard action.
std::span<const PredefinedItem> predefined_items();
const PredefinedItem& predefined_item(StandardAction action);

struct MenuItem {
  enum class Kind { Standard, Separator, Services };
  Kind kind = Kind::Standard;
  std::string text;  // stored form, may hold one "&" marker
  std::optional<Shortcut> shortcut;
  StandardAction action = StandardAction::About;
};

struct Submenu {
  std::string id;  // internal identifier ("app", "file", "edit", "view", "window", "help")
  std::string title;
  std::vector<MenuItem> items;
};

struct AboutData {
  std::string name;
  std::string version;
  std::optional<std::string> copyright;
};

struct MenuModel {
  std::vector<Submenu> submenus;  // in menu-bar order
  AboutData about;
  std::string window_menu_id;  // the submenu the system lists windows in
  std::string help_menu_id;
};

// Builds the default menu. `package_name` titles the application submenu and names the About
// panel; `app_name` is the running application's name as the system reports it, used in the
// "About ", "Hide " and "Quit " texts.
MenuModel default_menu(std::string_view package_name, std::string_view version,
                       std::string_view app_name, std::optional<std::string> copyright);

// The default menu as a tree of predefined items (and a Services item), each with a fresh id
// from `make_id`: the form the back-end renders and the page can hold.
std::shared_ptr<MenuNode> menu_tree(const MenuModel& model,
                                    const std::function<std::string()>& make_id);

}  // namespace lumex::backend
