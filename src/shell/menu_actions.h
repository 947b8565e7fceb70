#pragma once
// What the standard menu items do: the same on every back-end, carried out through its hooks.

#include <memory>
#include <string_view>

#include "backend/backend.h"

namespace lumex::shell {

// What a standard item chosen in a window acts on: the back-end, the About panel's data, the
// window (null when it is gone) and its web view (null when it has none).
struct MenuActionTargets {
  backend::Backend& backend;
  const backend::AboutData& about;
  std::shared_ptr<backend::WindowPort> window;
  std::shared_ptr<backend::WebviewPort> webview;
};

void choose_standard(backend::StandardAction action, std::string_view window_label,
                     const MenuActionTargets& targets);

}  // namespace lumex::shell
