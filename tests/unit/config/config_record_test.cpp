/*
 * Checks the settings record that build_config_record returns, group by group, against values
 * written out in the tests. Most tests get their record through record_for with a fixed address,
 * so the expected address can be a literal; another calls the function without an argument and
 * compares the result with kAppUrl. The remaining tests cover addresses that must be rejected and
 * the way PageAddress::classify sorts text. No test changes shared state, so they can run in any
 * order.
 */
#include "config/config_record.h"

#include <gtest/gtest.h>

#include "config/build_settings.h"

namespace lumex::config {
namespace {

// Hands the record over by value, so each test owns its copy. The check is an EXPECT because an
// ASSERT returns without a value and so cannot stand in a function that returns one.
ConfigRecord record_for(std::string_view url) {
  auto record = build_config_record(url);
  EXPECT_TRUE(record.ok()) << (record.ok() ? "" : record.error().message);
  return std::move(record).value();
}

TEST(ConfigRecord, TopLevelTextsAndPlugins) {
  ConfigRecord r = record_for("https://live.pavin.app/");
  EXPECT_EQ(r.product_name, "PAVIN");
  EXPECT_EQ(r.version, "0.1.0");
  EXPECT_EQ(r.identifier, "app.lumex");
  EXPECT_FALSE(r.schema);
  EXPECT_FALSE(r.main_binary_name);

  // The shell plug-in gets exactly {"open": true}; the opener plug-in has no entry.
  ASSERT_EQ(r.plugins.size(), 1u);
  // Compared as parsed JSON, so spacing does not matter, but an extra key or the text "true" would
  // fail.
  EXPECT_EQ(r.plugins.at("shell"), Json::parse(R"({"open": true})"));
  EXPECT_FALSE(r.plugins.contains("opener"));
}

TEST(ConfigRecord, OneMainWindowLoadingTheApplicationAddress) {
  ConfigRecord r = record_for("https://live.pavin.app/");
  ASSERT_EQ(r.application.windows.size(), 1u);
  // The size check above has to end the test when it fails, because front() on an empty vector is
  // undefined. The reference is valid only while r lives.
  const WindowSettings& w = r.application.windows.front();
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url.kind, PageAddress::Kind::External);
  EXPECT_EQ(w.url.url.str(), "https://live.pavin.app/");
  EXPECT_EQ(w.title, "PAVIN.APP");
  EXPECT_EQ(w.width, 1050.0);
  EXPECT_EQ(w.height, 680.0);
  // Position chosen by the system; no size limits.
  EXPECT_FALSE(w.x || w.y || w.center);
  EXPECT_FALSE(w.min_width || w.min_height || w.max_width || w.max_height || w.prevent_overflow);
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_TRUE(w.visible && w.focus && w.focusable && w.decorations && w.shadow);
  EXPECT_TRUE(w.drag_drop_enabled && w.allow_link_preview);
  // One check covers the whole chain: a single set member fails it, and the failure does not say
  // which one.
  EXPECT_FALSE(w.fullscreen || w.maximized || w.transparent || w.always_on_top ||
               w.always_on_bottom || w.skip_taskbar || w.content_protected || w.incognito ||
               w.javascript_disabled || w.hidden_title || w.zoom_hotkeys_enabled);
  EXPECT_EQ(w.additional_browser_args, "--autoplay-policy=no-user-gesture-required");
  EXPECT_EQ(w.title_bar_style, TitleBarStyle::Visible);
  EXPECT_FALSE(w.user_agent || w.theme || w.devtools || w.proxy_url || w.parent ||
               w.background_color || w.data_store_identifier);
}

TEST(ConfigRecord, SecurityAndBuildGroups) {
  ConfigRecord r = record_for("https://live.pavin.app/");
  const SecurityConfig& s = r.application.security;
  EXPECT_TRUE(r.application.global_api);
  EXPECT_FALSE(r.application.tray_icon);
  EXPECT_FALSE(s.csp || s.development_csp || s.response_headers);
  EXPECT_FALSE(s.freeze_object_prototype);
  EXPECT_EQ(s.bridge_pattern.kind, BridgePattern::Kind::Direct);
  EXPECT_FALSE(s.asset_access.enabled);
  // std::get throws when the variant holds another alternative, so this also checks that the paths
  // are kept as a plain list; the bool below works the same way.
  EXPECT_TRUE(std::get<std::vector<std::string>>(s.asset_access.allowed_paths).empty());
  EXPECT_FALSE(std::get<bool>(s.asset_csp_rewrite_disabled));
  EXPECT_TRUE(s.capabilities.empty());

  // Each field owns its own parse of the same address.
  ASSERT_TRUE(r.build.frontend_location);
  // The location is an optional around a variant, so the ASSERT before it guards the dereference
  // and std::get the alternative.
  EXPECT_EQ(std::get<Url>(*r.build.frontend_location).str(), "https://live.pavin.app/");
  EXPECT_EQ(r.build.development_url, r.application.windows.front().url.url);
}

TEST(ConfigRecord, PackagingGroup) {
  ConfigRecord r = record_for("https://live.pavin.app/");
  const PackagingConfig& p = r.packaging;
  EXPECT_TRUE(p.active);
  EXPECT_TRUE(std::holds_alternative<AllPackageKinds>(p.targets));
  // Order counts in this comparison. The parentheses around the vector keep the preprocessor from
  // splitting the braced list at its commas.
  EXPECT_EQ(p.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                               "icons/128x128@2x.png", "icons/icon.icns",
                                               "icons/icon.ico"}));
  // The About panel shows these only when present.
  EXPECT_FALSE(p.publisher || p.copyright);
  EXPECT_EQ(p.macos.minimum_system_version, "10.13");
  EXPECT_EQ(p.ios.minimum_system_version, "14.0");
  EXPECT_EQ(p.linux_os.rpm.release, "1");
  EXPECT_EQ(p.android.min_sdk_version, 24u);
  EXPECT_FALSE(p.android.version_code);
}

TEST(ConfigRecord, BuiltFromTheBuildTimeAddress) {
  auto r = build_config_record();
  ASSERT_TRUE(r.ok()) << r.error().message;
  // Parsed from the constant instead of written as a literal, so the test holds for whichever
  // address the build sets.
  auto expected = Url::parse(kAppUrl);
  ASSERT_TRUE(expected.ok());
  EXPECT_EQ(r->application.windows.front().url.url, *expected);
}

// The engine's fake camera and microphone are for the test programs; this suite links the
// released program's settings.
TEST(ConfigRecord, TheReleasedProgramHasNoFakeCaptureDevices) { EXPECT_FALSE(kMockCaptureDevices); }

TEST(ConfigRecord, AddressThatDoesNotParseIsAnError) {
  // In turn: nothing at all, no scheme, a port that is not a number, and an empty scheme.
  for (std::string_view bad : {"", "live.pavin.app/", "https://live.pavin.app:port/", "://x"}) {
    auto r = build_config_record(bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_NE(r.error().message.find("application address"), std::string::npos);
  }
}

TEST(PageAddress, ClassifiesText) {
  struct Case {
    std::string_view text;
    PageAddress::Kind kind;
  };
  const Case cases[] = {
      {"https://example.com/", PageAddress::Kind::External},
      {"HTTP://example.com/a?b", PageAddress::Kind::External},
      {"appres://localhost/index.html", PageAddress::Kind::CustomScheme},
      {"file:///tmp/x.html", PageAddress::Kind::CustomScheme},
      {"index.html", PageAddress::Kind::App},
      {"/nested/page.html", PageAddress::Kind::App},
      {"", PageAddress::Kind::App},
  };
  for (const Case& c : cases) {
    PageAddress a = PageAddress::classify(c.text);
    EXPECT_EQ(a.kind, c.kind) << c.text;
    if (c.kind == PageAddress::Kind::App) {
      // The text is kept unchanged: "/nested/page.html" keeps its leading slash.
      EXPECT_EQ(a.path, c.text);
    } else {
      EXPECT_FALSE(a.url.empty()) << c.text;
    }
  }
}

}  // namespace
}  // namespace lumex::config
