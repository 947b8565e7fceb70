#pragma once
// The application context: the compiled-in bundle handed to the window shell.

#include <optional>
#include <string_view>
#include <vector>

#include "access/access_state.h"
#include "config/assets.h"
#include "config/config_record.h"
#include "config/icon.h"
#include "config/package_info.h"

namespace lumex {

struct AppContext {
  config::ConfigRecord config;
  config::PackageInfo package;
  std::optional<config::Image> default_window_icon;
  access::AccessData access;
  config::Assets assets;
  // Injected into every page after the plug-in scripts when `globalApi` is on.
  std::optional<std::vector<std::string_view>> global_api_scripts;
};

}  // namespace lumex
