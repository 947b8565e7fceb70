/*
 * Builds the application's settings in code around a single address text, and sorts page addresses
 * into external, custom-scheme and asset-path kinds. The record builder parses the address first
 * and returns early on failure, so a caller gets either a complete record or an error. Each
 * section is filled as a local value and moved into the record at the end; settings not assigned
 * here keep the defaults of their structs.
 */
#include "config/config_record.h"

#include "config/build_settings.h"

namespace lumex::config {

// Cannot fail: a text that does not parse as a URL is kept unchanged as an asset path. Only the
// field matching the kind is filled, so read kind before using url or path.
PageAddress PageAddress::classify(std::string_view text) {
  PageAddress address;
  if (auto url = Url::parse(text)) {
    const bool web = url->scheme() == "http" || url->scheme() == "https";
    address.kind = web ? Kind::External : Kind::CustomScheme;
    address.url = std::move(*url);
  } else {
    address.kind = Kind::App;
    address.path = std::string(text);
  }
  return address;
}

namespace {

// Wraps the parser's message with the offending text, so that a bad build setting can be
// recognised from the error alone.
Result<Url> parse_app_url(std::string_view text) {
  auto url = Url::parse(text);
  if (!url) {
    return Error{"the application address \"" + std::string(text) +
                 "\" is not a valid URL: " + url.error().message};
  }
  return url;
}

}  // namespace

Result<ConfigRecord> build_config_record() { return build_config_record(kAppUrl); }

Result<ConfigRecord> build_config_record(std::string_view app_url) {
  ConfigRecord record;
  record.product_name = "PAVIN";
  record.version = "0.1.0";
  record.identifier = "app.lumex";

  auto window_url = parse_app_url(app_url);
  if (!window_url) return window_url.error();

  WindowSettings main;
  main.label = "main";
  main.create = true;
  // The kind is set directly rather than through classify, because a text that does not parse must
  // fail the build of the record here instead of turning into an asset path.
  main.url = PageAddress{PageAddress::Kind::External, std::move(*window_url), {}};
  main.drag_drop_enabled = true;
  main.center = false;
  main.width = 1050.0;
  main.height = 680.0;
  main.resizable = true;
  main.maximizable = true;
  main.minimizable = true;
  main.closable = true;
  main.title = "PAVIN.APP";
  main.fullscreen = false;
  main.focus = true;
  main.focusable = true;
  main.transparent = false;
  main.maximized = false;
  main.visible = true;
  main.decorations = true;
  main.title_bar_style = TitleBarStyle::Visible;
  main.additional_browser_args = "--autoplay-policy=no-user-gesture-required";
  main.shadow = true;
  main.incognito = false;
  main.javascript_disabled = false;
  main.allow_link_preview = true;
  main.scroll_bar_style = ScrollBarStyle::Default;

  ApplicationConfig application;
  application.windows.push_back(std::move(main));
  application.security.freeze_object_prototype = false;
  application.security.asset_csp_rewrite_disabled = false;
  // Naming the vector type selects the plain pattern list of the variant, not the allow and deny
  // scope; the list is empty and access is off.
  application.security.asset_access = AssetAccess{false, std::vector<std::string>{}};
  application.security.bridge_pattern = BridgePattern{BridgePattern::Kind::Direct, {}};
  // Makes create_context hand over a present, though empty, script list instead of no list.
  application.global_api = true;

  // The address is parsed again for each place that holds it, since the earlier result has been
  // moved from and must not be reused.
  auto development_url = parse_app_url(app_url);
  if (!development_url) return development_url.error();
  auto frontend_location = parse_app_url(app_url);
  if (!frontend_location) return frontend_location.error();
  BuildConfig build;
  build.development_url = std::move(*development_url);
  build.frontend_location = FrontendLocation{std::move(*frontend_location)};

  PackagingConfig packaging;
  packaging.active = true;
  packaging.targets = AllPackageKinds{};
  packaging.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                     "icons/icon.icns", "icons/icon.ico"};
  packaging.macos.minimum_system_version = "10.13";
  packaging.ios.minimum_system_version = "14.0";
  packaging.linux_os.rpm.release = "1";
  packaging.android.min_sdk_version = 24;

  Json shell_settings = Json::object();
  shell_settings["open"] = true;
  record.plugins.emplace("shell", std::move(shell_settings));

  // The locals are moved from here on, so any change to a section has to come before this point.
  record.application = std::move(application);
  record.build = std::move(build);
  record.packaging = std::move(packaging);
  return record;
}

}  // namespace lumex::config
