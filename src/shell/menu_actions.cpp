/*
 * Carries out a standard menu item as a call on the back-end, the window or its web view. About
 * and Quit need no window; the other items test the pointer they use, so one chosen after its
 * window has gone does nothing. The switch has no default: an action without a case is silently
 * ignored.
 */
#include "shell/menu_actions.h"

namespace lumex::shell {

void choose_standard(backend::StandardAction action, std::string_view window_label,
                     const MenuActionTargets& targets) {
  using backend::EditCommand;
  using backend::StandardAction;
  const auto& window = targets.window;
  const auto edit = [&](EditCommand command) {
    if (targets.webview) targets.webview->edit(command);
  };
  switch (action) {
    case StandardAction::About:
      return targets.backend.show_about(targets.about, window_label);
    case StandardAction::Quit:
      return targets.backend.quit();
    case StandardAction::Hide:
    case StandardAction::Minimize:
      if (window) window->minimize();
      return;
    case StandardAction::CloseWindow:
      // The page's beforeunload may ask first.
      if (targets.webview) return targets.webview->try_close();
      // Reached only without a web view: there is no page to ask, so the window closes directly.
      if (window) window->close();
      return;
    case StandardAction::Zoom:
      if (window) window->toggle_maximize();
      return;
    case StandardAction::ToggleFullScreen:
      // Flips the state the window reports at this moment: a full-screen window gets false,
      // another gets true.
      if (window) window->set_fullscreen(!window->state().fullscreen);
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
    case StandardAction::Services:
    case StandardAction::HideOthers:
    case StandardAction::ShowAll:
    case StandardAction::BringAllToFront:
    case StandardAction::Separator:
      return;  // no counterpart on the back-ends that leave them out of their menus
  }
}

}  // namespace lumex::shell
