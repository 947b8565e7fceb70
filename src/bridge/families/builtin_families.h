#pragma once
// The shell's built-in command families (app, window, webview, path, event, channel data), in
// one list. Plug-ins add theirs after these.

#include <memory>
#include <vector>

#include "bridge/command_family.h"

namespace lumex::bridge {

std::vector<std::unique_ptr<CommandFamily>> builtin_families();

}  // namespace lumex::bridge
