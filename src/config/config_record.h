#pragma once
// The configuration record: every setting of the application, compiled in and immutable after
// it is built on the context-creation thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/url.h"

namespace lumex::config {

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

struct Color {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};
struct LogicalPosition {
  double x = 0, y = 0;
};
struct Margin {
  std::uint32_t width = 0, height = 0;
};
struct WindowEffects {
  std::vector<std::string> effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<Color> color;
};

// A window's first page: an external address, a path inside the application's assets, or an
// address on a custom scheme.
struct PageAddress {
  enum class Kind { External, App, CustomScheme };
  Kind kind = Kind::External;
  lumex::Url url;           // External and CustomScheme
  std::string path;  // App
};

struct WindowSettings {
  std::string label;
  bool create = true;
  PageAddress url;
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x, y;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<std::variant<bool, Margin>> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<lumex::Url> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::string> data_directory;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
};

// The remaining groups (security, build, packaging and the top-level record) follow the same
// pattern: one field per setting, named as the configuration key in snake case.
struct ApplicationConfig;  // windows, security, tray_icon, global_api, ...
struct ConfigRecord;       // product_name, version, identifier, application, build, packaging, plugins

}  // namespace lumex::config
