#pragma once
// The `webview` family: the list of web views and a web view's position and size.

#include <memory>

#include "bridge/command_family.h"

namespace lumex::bridge {

std::unique_ptr<CommandFamily> make_webview_family();

}  // namespace lumex::bridge
