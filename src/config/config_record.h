#pragma once
// The configuration record: every setting of the application, compiled in and immutable after
// it is built on the context-creation thread.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/url.h"
#include "config/bundle_type.h"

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
  lumex::Url url;    // External and CustomScheme
  std::string path;  // App

  // Classifies a text: an absolute `http`/`https` URL is external, an absolute URL with any
  // other scheme is on a custom scheme, and any other text is a path inside the assets.
  static PageAddress classify(std::string_view text);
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

// A content-security policy: one policy text, or directive name -> sources.
using Csp = std::variant<std::string, std::map<std::string, std::vector<std::string>>>;

// Which paths the asset scheme may read: a list of patterns, or allow and deny lists.
struct AssetAccessScope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  std::optional<bool> require_literal_leading_dot;
};
using AssetAccessPaths = std::variant<std::vector<std::string>, AssetAccessScope>;

struct AssetAccess {
  bool enabled = false;
  AssetAccessPaths allowed_paths = std::vector<std::string>{};
};

// How page messages reach the native side: directly, or through an isolation frame.
struct BridgePattern {
  enum class Kind { Direct, Isolated };
  Kind kind = Kind::Direct;
  std::string isolation_dir;  // Isolated only
};

// A capability named by its identifier, or given inline as its JSON description.
using CapabilityEntry = std::variant<std::string, Json>;

struct SecurityConfig {
  std::optional<Csp> csp;
  std::optional<Csp> development_csp;
  bool freeze_object_prototype = false;
  std::variant<bool, std::vector<std::string>> asset_csp_rewrite_disabled = false;
  AssetAccess asset_access;
  BridgePattern bridge_pattern;
  std::vector<CapabilityEntry> capabilities;
  std::optional<std::map<std::string, std::string>> response_headers;
};

struct TrayIconSettings {
  std::optional<std::string> id;
  std::string icon_path;
  bool icon_as_template = false;
  std::optional<std::string> title;
  std::optional<std::string> tooltip;
};

struct ApplicationConfig {
  std::vector<WindowSettings> windows;
  SecurityConfig security;
  std::optional<TrayIconSettings> tray_icon;
  bool global_api = false;
  bool private_platform_api = false;
  bool unique_app_id = false;
};

// Where the page comes from: an address, a directory of page files, or a list of files.
struct FrontendFiles {
  std::vector<std::string> files;
};
using FrontendLocation = std::variant<lumex::Url, std::string /* directory */, FrontendFiles>;

// A script run around the build, as text or with a working directory and a wait flag.
struct BuildScript {
  std::string script;
  std::optional<std::string> cwd;
  bool wait = false;
};
using BuildCommand = std::variant<std::string, BuildScript>;

struct BuildConfig {
  std::optional<FrontendLocation> frontend_location;
  std::optional<lumex::Url> development_url;
  std::optional<BuildCommand> before_dev_command;
  std::optional<BuildCommand> before_build_command;
  std::optional<BuildCommand> before_packaging_command;
  std::optional<std::string> runner;
  std::optional<std::vector<std::string>> features;
  std::vector<std::string> additional_watch_folders;
  bool remove_unused_commands = false;

  // The address the application's own pages lie under, when the front end is remote.
  std::optional<lumex::Url> frontend_url() const {
    if (!frontend_location) return std::nullopt;
    if (const lumex::Url* url = std::get_if<lumex::Url>(&*frontend_location)) return *url;
    return std::nullopt;
  }
};

// The package kinds to build: all of them, one, or a list.
struct AllPackageKinds {};
using PackageTargets = std::variant<AllPackageKinds, PackageKind, std::vector<PackageKind>>;

struct FileAssociation {
  std::vector<std::string> extensions;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> mime_type;
};

struct MacOsPackaging {
  std::optional<std::vector<std::string>> frameworks;
  std::optional<std::string> minimum_system_version;
  std::optional<std::string> exception_domain;
  std::optional<std::string> signing_identity;
  std::optional<std::string> entitlements;
};

struct IosPackaging {
  std::optional<std::vector<std::string>> frameworks;
  std::optional<std::string> development_team;
  std::optional<std::string> minimum_system_version;
};

struct DebPackaging {
  std::optional<std::vector<std::string>> depends;
  std::optional<std::string> section;
  std::optional<std::string> priority;
  std::optional<std::string> desktop_template;
};

struct RpmPackaging {
  std::optional<std::vector<std::string>> depends;
  std::string release;
  std::optional<std::string> desktop_template;
};

struct LinuxPackaging {
  DebPackaging deb;
  RpmPackaging rpm;
  std::optional<std::vector<std::string>> appimage_files;
};

struct AndroidPackaging {
  std::uint32_t min_sdk_version = 0;
  std::optional<std::uint32_t> version_code;
};

struct WindowsPackaging {
  std::optional<std::string> certificate_thumbprint;
  std::optional<std::string> digest_algorithm;
  std::optional<std::string> timestamp_url;
  std::optional<std::vector<std::string>> installer_languages;
};

struct PackagingConfig {
  bool active = false;
  PackageTargets targets;
  std::vector<std::string> icons;
  std::optional<std::string> publisher;
  std::optional<std::string> copyright;
  std::optional<std::string> homepage;
  std::optional<std::string> category;
  std::optional<std::string> short_description;
  std::optional<std::string> long_description;
  std::optional<std::string> license;
  std::optional<std::string> license_file;
  std::optional<std::vector<std::string>> resources;
  std::optional<std::vector<std::string>> external_binaries;
  std::optional<std::vector<FileAssociation>> file_associations;
  bool create_update_artifacts = false;
  bool use_local_tools_dir = false;
  MacOsPackaging macos;
  IosPackaging ios;
  LinuxPackaging linux_os;  // not `linux`: a predefined macro in GNU mode
  AndroidPackaging android;
  WindowsPackaging windows;
};

// The application's complete settings.
struct ConfigRecord {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
  ApplicationConfig application;
  BuildConfig build;
  PackagingConfig packaging;
  std::map<std::string, Json, std::less<>> plugins;  // plug-in name -> its settings
  std::optional<std::string> schema;
  std::optional<std::string> main_binary_name;
};

// Builds the compiled-in record from the build-time application address. Fails only when the
// address does not parse.
Result<ConfigRecord> build_config_record();
// The same record around another application address text.
Result<ConfigRecord> build_config_record(std::string_view app_url);

}  // namespace lumex::config
