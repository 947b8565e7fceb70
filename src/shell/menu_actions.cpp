// What the standard menu items do: the same on every back-end, carried out through its hooks.
#include "bridge/ports.h"
#include "shell/runtime.h"

namespace lumex::shell {

namespace {

// Returns the first web view in the window, or null when none matches. The result is a shared
// copy, so it stays valid after the caller's temporary list is gone.
std::shared_ptr<bridge::WebviewPort> webview_of(
    const std::vector<std::shared_ptr<bridge::WebviewPort>>& webviews, std::string_view window) {
  for (const auto& webview : webviews) {
    if (webview->window_label() == window) return webview;
  }
  return nullptr;
}

}  // namespace

void Runtime::menu_action(std::string_view label, StandardAction action) {
  using backend::EditCommand;
  // Null when no window has this label. The window cases test for that and then do nothing, while
  // About and Quit work without a window.
  const std::shared_ptr<bridge::WindowPort> target = window(label);
  const auto edit = [&](EditCommand command) {
    // The web view is looked up only when an editing action runs; without one the command is
    // dropped.
    if (auto webview = webview_of(webviews(), label)) webview->edit(command);
  };
  switch (action) {
    case StandardAction::About:
      return backend_->show_about(menu_.about, label);
    case StandardAction::Quit:
      return backend_->quit();
    case StandardAction::Hide:
    case StandardAction::Minimize:
      if (target) target->minimize();
      return;
    case StandardAction::CloseWindow:
      // The page's beforeunload may ask first.
      if (auto webview = webview_of(webviews(), label)) return webview->try_close();
      if (target) target->close();
      return;
    case StandardAction::Zoom:
      if (target) target->toggle_maximize();
      return;
    case StandardAction::ToggleFullScreen:
      // The new state is the opposite of what the port reports now.
      if (target) target->set_fullscreen(!target->is_fullscreen());
      return;
    case StandardAction::Undo:
      return edit(EditCommand::Undo);
    case StandardAction::Redo:
      return edit(EditCommand::Redo);
    case StandardAction::Cut:
      return edit(EditCommand::Cut);
    case StandardAction::Copy:
      return edit(EditCommand::Copy);
    case StandardAction::Paste:
      return edit(EditCommand::Paste);
    case StandardAction::SelectAll:
      return edit(EditCommand::SelectAll);
    // These cases are listed instead of using a default, so a compiler that checks switches can
    // point out a newly added action.
    case StandardAction::Services:
    case StandardAction::HideOthers:
    case StandardAction::ShowAll:
    case StandardAction::BringAllToFront:
    case StandardAction::Separator:
      return;  // no counterpart on the back-ends that leave them out of their menus
  }
}

}  // namespace lumex::shell
