#pragma once
// The scripts injected into every page of a web view (main frame, document start). First, in the
// bridge's own script world, the bridge world script; then in the page's world, in order:
// bootstrap, transport, metadata, initialisation (prototype freeze, pattern, ipc, core, event
// delivery), plug-in scripts (the registered plug-ins' then the built-in ones, each in its own
// function scope), the global API scripts. The shell adds the window's own after them (the
// history keys, backend/keys.h).

#include <string>
#include <string_view>
#include <vector>

namespace lumex::bridge {

// The bridge pattern of the direct form, the only one this program uses.
inline constexpr std::string_view kDirectPattern = "brownfield";

struct PageScriptSettings {
  std::string_view window_label;
  std::string_view webview_label;
  bool freeze_object_prototype = false;
  // The registered plug-ins' page scripts, in registration order (empty ones are skipped).
  std::vector<std::string> plugin_scripts;
  std::vector<std::string_view> global_api_scripts;
};

std::vector<std::string> page_scripts(const PageScriptSettings& settings);

// The global API scripts in injection order: the global API object's script (joined at build time
// from js/global_api/, one file per namespace), then the opener and shell API scripts, each of
// which adds its namespace only when that object exists.
std::vector<std::string_view> global_api_scripts();

// The script of the bridge's own script world, holding the invoke key (see bridge_world.js).
std::string bridge_world_script(std::string_view invoke_key);

// "(function () { " + script + " })();"
std::string wrap_plugin_script(std::string_view script);

}  // namespace lumex::bridge
