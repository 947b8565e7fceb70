#pragma once
// The two opening plug-ins that start-up registers, shell first, then opener.

#include <memory>

#include "shell/plugin.h"

namespace lumex::opening {

// Family "shell" (command `open`, checked against the shell open pattern from the plug-in's
// settings) and the shell link-click script.
std::unique_ptr<shell::Plugin> make_shell_plugin();

// Family "opener" (`open_url`, `open_path`, `reveal_item_in_dir`, checked against the opener
// scopes); its link-click script is injected only when `open_links_on_click` is on.
std::unique_ptr<shell::Plugin> make_opener_plugin(bool open_links_on_click);

}  // namespace lumex::opening
