/*
 * Holds the table of predefined menu items, builds the default menu from it, and turns a menu
 * model into the node tree. default_menu() names its items by action; item() looks each one up in
 * the table and completes its text. menu_tree() then takes any model, default or not, and makes
 * one node for each submenu and item, adding the translated text and a fresh id. The table is
 * constant, and each call builds a new model or tree.
 */
#include "backend/menu_model.h"

#include <array>
#include <utility>

#include "backend/menu_translation.h"

namespace lumex::backend {

namespace {

using Kind = MenuItem::Kind;

// A shortcut with Command and, if asked, Shift; the last two modifiers stay off.
Shortcut command_key(std::string key, bool shift = false) {
  return Shortcut{std::move(key), true, shift, false, false};
}

// A text that ends in a space ("Hide ", "Quit ", "About ") is a prefix that item() completes with
// the application's name, so that space must stay. The separator must stay first, as
// predefined_item() falls back to the first row. The table is filled at program start, so another
// source file's static initialiser may run before it is ready.
const std::array<PredefinedItem, 18> kPredefinedItems = {{
    {"Separator", StandardAction::Separator, "", std::nullopt},
    {"Copy", StandardAction::Copy, "&Copy", command_key("c")},
    {"Cut", StandardAction::Cut, "Cu&t", command_key("x")},
    {"Paste", StandardAction::Paste, "&Paste", command_key("v")},
    {"SelectAll", StandardAction::SelectAll, "Select &All", command_key("a")},
    {"Undo", StandardAction::Undo, "Undo", command_key("z")},
    {"Redo", StandardAction::Redo, "Redo", command_key("z", true)},
    {"Minimize", StandardAction::Minimize, "&Minimize", command_key("m")},
    {"Maximize", StandardAction::Zoom, "Zoom", std::nullopt},
    {"Fullscreen", StandardAction::ToggleFullScreen, "Toggle Full Screen",
     Shortcut{"f", true, false, false, true}},
    {"Hide", StandardAction::Hide, "Hide ", command_key("h")},
    {"HideOthers", StandardAction::HideOthers, "Hide Others",
     Shortcut{"h", true, false, true, false}},
    {"ShowAll", StandardAction::ShowAll, "Show All", std::nullopt},
    {"CloseWindow", StandardAction::CloseWindow, "C&lose Window", command_key("w")},
    {"Quit", StandardAction::Quit, "Quit ", command_key("q")},
    {"About", StandardAction::About, "About ", std::nullopt},
    {"Services", StandardAction::Services, "Services", std::nullopt},
    {"BringAllToFront", StandardAction::BringAllToFront, "Bring All to Front", std::nullopt},
}};

// Strips white space from both ends and keeps it inside; empty or all-blank text gives an empty
// string.
std::string trimmed(std::string text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// The predefined item of `action`; the ones whose text ends in a space get `app_name`.
MenuItem item(StandardAction action, std::string_view app_name) {
  const PredefinedItem& known = predefined_item(action);
  // Separators and Services have kinds of their own, which menu_tree() reads before it looks at
  // the action.
  const Kind kind = action == StandardAction::Separator  ? Kind::Separator
                    : action == StandardAction::Services ? Kind::Services
                                                         : Kind::Standard;
  std::string text(known.text);
  // "Quit " with the name "Notes" becomes "Quit Notes"; with an empty name the trim leaves "Quit".
  if (text.ends_with(' ')) text = trimmed(text + std::string(app_name));
  return MenuItem{kind, std::move(text), known.shortcut, action};
}

}  // namespace

// The span and the references from predefined_item() point into the static table, so they stay
// valid while the program runs.
std::span<const PredefinedItem> predefined_items() { return kPredefinedItems; }

const PredefinedItem& predefined_item(StandardAction action) {
  for (const PredefinedItem& known : kPredefinedItems) {
    if (known.action == action) return known;
  }
  return kPredefinedItems.front();  // every action has its row; the separator is harmless
}

// The two names serve different places: `package_name` titles the first submenu and goes into the
// about data, while `app_name` completes the item texts.
MenuModel default_menu(std::string_view package_name, std::string_view version,
                       std::string_view app_name, std::optional<std::string> copyright) {
  const auto standard = [&](StandardAction action) { return item(action, app_name); };
  using enum StandardAction;
  MenuModel model;
  model.about = AboutData{std::string(package_name), std::string(version), std::move(copyright)};
  // These two ids must equal the ids of the Window and Help submenus below; change them together.
  model.window_menu_id = "window";
  model.help_menu_id = "help";
  model.submenus = {
      Submenu{"app",
              std::string(package_name),
              {standard(About), standard(Separator), standard(Services), standard(Separator),
               standard(Hide), standard(HideOthers), standard(Separator), standard(Quit)}},
      Submenu{"file", "File", {standard(CloseWindow)}},
      Submenu{"edit",
              "Edit",
              {standard(Undo), standard(Redo), standard(Separator), standard(Cut), standard(Copy),
               standard(Paste), standard(SelectAll)}},
      Submenu{"view", "View", {standard(ToggleFullScreen)}},
      Submenu{"window",
              "Window",
              {standard(Minimize), standard(Zoom), standard(Separator), standard(CloseWindow)}},
      Submenu{"help", "Help", {}},
  };
  return model;
}

// Calls `make_id` once per node, parents before their children: a model with one submenu of two
// items takes four ids, in the order root, submenu, first item, second item.
std::shared_ptr<MenuNode> menu_tree(const MenuModel& model,
                                    const std::function<std::string()>& make_id) {
  auto root = std::make_shared<MenuNode>();
  root->kind = MenuKind::Menu;
  root->id = make_id();
  for (const Submenu& submenu : model.submenus) {
    auto sub = std::make_shared<MenuNode>();
    sub->kind = MenuKind::Submenu;
    sub->id = make_id();
    // `text` keeps the model's wording and `shown` holds the translation, here and for the items.
    sub->text = submenu.title;
    sub->shown = translated_menu_text(submenu.title);
    for (const MenuItem& item : submenu.items) {
      auto node = std::make_shared<MenuNode>();
      // Every item becomes a predefined node, separators included, so `action` alone tells them
      // apart. accelerated_item() does not check the enabled state of such nodes.
      node->kind = MenuKind::Predefined;
      node->id = make_id();
      node->text = item.text;
      node->shown = translated_menu_text(item.text);
      node->accelerator = item.shortcut;
      // The kind wins over the action: a separator or Services item gets the matching action
      // whatever its own field holds.
      node->action = item.kind == Kind::Separator  ? StandardAction::Separator
                     : item.kind == Kind::Services ? StandardAction::Services
                                                   : item.action;
      // The node is moved away here, so it must be filled in completely before this line.
      sub->append(std::move(node));
    }
    root->append(std::move(sub));
  }
  return root;
}

}  // namespace lumex::backend
