/*
 * Describes the default menu bar as plain data and converts such a description into the node tree
 * that the rest of the menu code works on. default_menu fills a MenuModel with fixed submenus and
 * the application's names. menu_tree then copies any model into nodes, giving each a fresh id and
 * making every item a predefined one.
 */
#include "backend/menu_model.h"

#include <utility>

namespace lumex::backend {

namespace {

using Kind = MenuItem::Kind;
using A = StandardAction;

Shortcut cmd(std::string key) { return Shortcut{std::move(key), true, false, false, false}; }

MenuItem item(std::string text, std::optional<Shortcut> shortcut, StandardAction action) {
  return MenuItem{Kind::Standard, std::move(text), shortcut, action};
}
// The About action is only a filler: menu_tree looks at the kind first and never reads the action
// of a separator.
MenuItem separator() { return MenuItem{Kind::Separator, {}, std::nullopt, A::About}; }

// Text made only of whitespace gives an empty string. With an empty application name, "About "
// becomes "About", so no label ends in a space.
std::string trimmed(std::string text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// Shared by the File and Window submenus, so both entries keep the same text and shortcut.
MenuItem close_window() { return item("C&lose Window", cmd("w"), A::CloseWindow); }

}  // namespace

// The package name titles the first submenu and fills the about data, while the application name
// appears in the About, Hide and Quit labels. The two may differ.
MenuModel default_menu(std::string_view package_name, std::string_view version,
                       std::string_view app_name, std::optional<std::string> copyright) {
  const std::string name(app_name);
  MenuModel model;
  model.about = AboutData{std::string(package_name), std::string(version), std::move(copyright)};
  // These two ids must equal the ids of the Window and Help submenus below.
  model.window_menu_id = "window";
  model.help_menu_id = "help";
  model.submenus = {
      Submenu{"app",
              std::string(package_name),
              {
                  item(trimmed("About " + name), std::nullopt, A::About),
                  separator(),
                  MenuItem{Kind::Services, "Services", std::nullopt, A::Services},
                  separator(),
                  item(trimmed("Hide " + name), cmd("h"), A::Hide),
                  item("Hide Others", Shortcut{"h", true, false, true, false}, A::HideOthers),
                  separator(),
                  item(trimmed("Quit " + name), cmd("q"), A::Quit),
              }},
      Submenu{"file", "File", {close_window()}},
      Submenu{"edit",
              "Edit",
              {
                  item("Undo", cmd("z"), A::Undo),
                  item("Redo", Shortcut{"z", true, true, false, false}, A::Redo),
                  separator(),
                  item("Cu&t", cmd("x"), A::Cut),
                  item("&Copy", cmd("c"), A::Copy),
                  item("&Paste", cmd("v"), A::Paste),
                  item("Select &All", cmd("a"), A::SelectAll),
              }},
      Submenu{"view",
              "View",
              {item("Toggle Full Screen", Shortcut{"f", true, false, false, true},
                    A::ToggleFullScreen)}},
      Submenu{"window",
              "Window",
              {
                  item("&Minimize", cmd("m"), A::Minimize),
                  item("Zoom", std::nullopt, A::Zoom),
                  separator(),
                  close_window(),
              }},
      Submenu{"help", "Help", {}},
  };
  return model;
}

// make_id runs once per node, parents before children: the root, the first submenu, its items,
// then the next submenu. The ids in the model, such as "file", are not copied. A submenu without
// items, like Help, still becomes a node.
std::shared_ptr<MenuNode> menu_tree(const MenuModel& model,
                                    const std::function<std::string()>& make_id) {
  auto root = std::make_shared<MenuNode>();
  root->kind = MenuKind::Menu;
  root->id = make_id();
  for (const Submenu& submenu : model.submenus) {
    auto sub = std::make_shared<MenuNode>();
    sub->kind = MenuKind::Submenu;
    sub->id = make_id();
    sub->text = submenu.title;
    for (const MenuItem& item : submenu.items) {
      auto node = std::make_shared<MenuNode>();
      node->kind = MenuKind::Predefined;
      node->id = make_id();
      node->text = item.text;
      node->accelerator = item.shortcut;
      // The kind outranks the stored action: a separator made with About becomes
      // StandardAction::Separator, while a standard item keeps its own action.
      node->action = item.kind == Kind::Separator  ? StandardAction::Separator
                     : item.kind == Kind::Services ? StandardAction::Services
                                                   : item.action;
      sub->append(std::move(node));
    }
    root->append(std::move(sub));
  }
  return root;
}

}  // namespace lumex::backend
