#include "backend/menu_model.h"

#include <utility>

namespace lumex::backend {

namespace {

using Kind = MenuItem::Kind;
using A = StandardAction;

constexpr Shortcut cmd(char key) { return Shortcut{key, true, false, false, false}; }

MenuItem item(std::string text, std::optional<Shortcut> shortcut, StandardAction action) {
  return MenuItem{Kind::Standard, std::move(text), shortcut, action};
}
MenuItem separator() { return MenuItem{Kind::Separator, {}, std::nullopt, A::About}; }

std::string trimmed(std::string text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

MenuItem close_window() { return item("C&lose Window", cmd('w'), A::CloseWindow); }

}  // namespace

MenuModel default_menu(std::string_view package_name, std::string_view version,
                       std::string_view app_name, std::optional<std::string> copyright) {
  const std::string name(app_name);
  MenuModel model;
  model.about = AboutData{std::string(package_name), std::string(version), std::move(copyright)};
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
                  item(trimmed("Hide " + name), cmd('h'), A::Hide),
                  item("Hide Others", Shortcut{'h', true, false, true, false}, A::HideOthers),
                  separator(),
                  item(trimmed("Quit " + name), cmd('q'), A::Quit),
              }},
      Submenu{"file", "File", {close_window()}},
      Submenu{"edit",
              "Edit",
              {
                  item("Undo", cmd('z'), A::Undo),
                  item("Redo", Shortcut{'z', true, true, false, false}, A::Redo),
                  separator(),
                  item("Cu&t", cmd('x'), A::Cut),
                  item("&Copy", cmd('c'), A::Copy),
                  item("&Paste", cmd('v'), A::Paste),
                  item("Select &All", cmd('a'), A::SelectAll),
              }},
      Submenu{"view",
              "View",
              {item("Toggle Full Screen", Shortcut{'f', true, false, false, true},
                    A::ToggleFullScreen)}},
      Submenu{"window",
              "Window",
              {
                  item("&Minimize", cmd('m'), A::Minimize),
                  item("Zoom", std::nullopt, A::Zoom),
                  separator(),
                  close_window(),
              }},
      Submenu{"help", "Help", {}},
  };
  return model;
}

std::string display_text(std::string_view stored) {
  std::string text(stored);
  if (const auto marker = text.find('&'); marker != std::string::npos) text.erase(marker, 1);
  return text;
}

}  // namespace lumex::backend
