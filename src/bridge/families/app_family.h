#pragma once
// The `app` family: the application's name, version, identifier, package kind and the shell's
// own version.

#include <memory>
#include <string_view>

#include "bridge/command_family.h"

namespace lumex::bridge {

// The window shell's own version, as `plugin:app|shell_version` reports it.
inline constexpr std::string_view kShellVersion = "0.1.0";

std::unique_ptr<CommandFamily> make_app_family();

}  // namespace lumex::bridge
