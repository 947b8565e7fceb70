/*
 * Checks the script texts that `page_scripts()` and `bridge_world_script()` return, as plain
 * strings and without running them. `settings()` supplies the input, and each test changes only
 * the field it is about. Scripts are addressed by their index in the returned list, so one that is
 * added or moved shifts every index after it. The tests pin the order, the rendering of values as
 * quoted literals, and that the name `invokeKey` occurs in no page script.
 */
#include "bridge/page_scripts.h"

#include <gtest/gtest.h>

namespace lumex::embedded {
extern const std::string_view js_event_delivery;
extern const std::string_view js_event_internals;
extern const std::string_view js_print_override;
}  // namespace lumex::embedded

namespace lumex::bridge {
namespace {

bool has(const std::string& script, std::string_view part) {
  return script.find(part) != std::string::npos;
}

// The empty second plug-in entry is deliberate input: it must give no script, not an empty
// wrapper.
PageScriptSettings settings() {
  return {.window_label = "main",
          .webview_label = "main",
          .freeze_object_prototype = false,
          .plugin_scripts = {"/* shell links */", "", "/* opener links */"},
          .global_api_scripts = {"/* global api core */", "/* opener api */"}};
}

TEST(PageScripts, OrderOfTheInjectedScripts) {
  const auto scripts = page_scripts(settings());
  // Four leading scripts, two registered plug-in scripts (three entries less the empty one), four
  // built-in ones and two global API scripts: 12 in all.
  ASSERT_EQ(scripts.size(), 4u + 2u + 4u + 2u);
  EXPECT_TRUE(has(scripts[0], R"("isLumex")"));
  EXPECT_TRUE(has(scripts[1], "'postMessage'"));
  EXPECT_TRUE(has(scripts[2], "'metadata'"));
  // Initialisation: pattern, ipc, core, event delivery, in this order, no prototype freeze.
  const std::string& init = scripts[3];
  EXPECT_FALSE(has(init, "Object.freeze(Object.prototype)"));
  const auto pattern = init.find(R"("__LUMEX_PATTERN__")");
  const auto ipc = init.find("'ipc'");
  const auto core = init.find("transformCallback");
  // These must stop the test: `npos` is the largest size value, so a missing `core` would pass the
  // comparisons below.
  ASSERT_NE(pattern, std::string::npos);
  ASSERT_NE(ipc, std::string::npos);
  ASSERT_NE(core, std::string::npos);
  EXPECT_LT(pattern, ipc);
  EXPECT_LT(ipc, core);
  EXPECT_TRUE(init.ends_with(embedded::js_event_delivery));
  // Plug-in scripts, each in its own scope: registered ones first, then the built-in ones.
  EXPECT_EQ(scripts[4], "(function () { /* shell links */ })();");
  EXPECT_EQ(scripts[5], "(function () { /* opener links */ })();");
  EXPECT_TRUE(has(scripts[6], "plugins.path = { sep: '/', delimiter: ':' }"));
  EXPECT_EQ(scripts[7], wrap_plugin_script(embedded::js_event_internals));
  EXPECT_TRUE(has(scripts[8], "data-window-drag-region"));
  EXPECT_EQ(scripts[9], wrap_plugin_script(embedded::js_print_override));
  EXPECT_EQ(scripts[10], "/* global api core */");
  EXPECT_EQ(scripts[11], "/* opener api */");

  auto frozen = settings();
  frozen.freeze_object_prototype = true;
  // The freeze has to run before anything else in this script, hence `starts_with` and not a
  // search.
  EXPECT_TRUE(page_scripts(frozen)[3].starts_with("Object.freeze(Object.prototype);"));
}

TEST(PageScripts, RenderedValuesAreJsonLiterals) {
  auto s = settings();
  // The literal is double-quoted, so the single quote stays as it is, while the double quote and
  // the line break must come out escaped.
  s.window_label = "w'\"\n";
  const auto scripts = page_scripts(s);
  EXPECT_TRUE(has(scripts[1], R"(const callEvent = "lumex-bridge-call";)")) << scripts[1];
  EXPECT_TRUE(has(scripts[1], R"(const osName = "linux";)"));
  EXPECT_TRUE(
      has(scripts[1], R"(const fetchChannelDataCommand = "plugin:__LUMEX_CHANNEL__|fetch";)"));
  EXPECT_TRUE(has(scripts[2], R"(currentWindow: { label: "w'\"\n" })")) << scripts[2];
  EXPECT_TRUE(has(scripts[2], R"(currentWebview: { label: "main" })"));
  EXPECT_TRUE(has(scripts[3], R"(pattern: "brownfield")"));
  EXPECT_TRUE(has(scripts[8], R"(const osName = "linux";)"));
  for (const std::string& script : scripts) EXPECT_FALSE(has(script, "__LUMEX_RENDER_")) << script;
}

TEST(PageScripts, OnlyTheBridgeWorldScriptHoldsTheKey) {
  // The quote and the backslash in the key must be escaped; the tag between them passes through
  // unchanged.
  const std::string world = bridge_world_script("K3y\"</script>\\");
  EXPECT_TRUE(has(world, R"(const invokeKey = "K3y\"</script>\\";)")) << world;
  EXPECT_TRUE(has(world, R"(const answerEvent = "lumex-bridge-answer";)"));
  EXPECT_FALSE(has(world, "__LUMEX_RENDER_"));
  // Looks for the constant's name, as `settings()` supplies no key value to look for.
  for (const std::string& script : page_scripts(settings())) {
    EXPECT_FALSE(has(script, "invokeKey")) << script;
  }
}

}  // namespace
}  // namespace lumex::bridge
