#include <gtest/gtest.h>

#include "bridge/errors.h"
#include "bridge/families/app_family.h"
#include "bridge/families/path_family.h"
#include "bridge/families/webview_family.h"
#include "bridge/families/window_family.h"
#include "bridge_fakes.h"

namespace lumex::bridge {
namespace {

using testing::FakeHost;
using testing::Replies;

// Runs one command (from the host's main web view unless `from` is given); "<declined>" when the
// family does not know it.
std::string run(CommandFamily& family, FakeHost& host, std::string command, Json payload,
                Json* value = nullptr, std::shared_ptr<backend::WebviewPort> from = nullptr) {
  Replies replies;
  CommandCall call = family_call(family, host, command, std::move(payload), replies);
  if (from) call.webview = std::move(from);
  if (!family.handle(call, host)) {
    EXPECT_TRUE(call.answer.pending());
    std::move(call.answer).drop();
    return "<declined>";
  }
  if (value != nullptr && replies.got.size() == 1 && replies.got[0]) *value = replies.value();
  return replies.outcome();
}

TEST(AppFamily, AnswersFromTheContext) {
  FakeHost host;
  auto app = make_app_family();
  const Json none = Json::object();
  const std::vector<std::pair<std::string, Json>> answers = {{"name", "PAVIN"},
                                                             {"version", "0.1.0"},
                                                             {"identifier", "app.lumex"},
                                                             {"bundle_type", "app"},
                                                             {"shell_version", "0.1.0"}};
  for (const auto& [command, expected] : answers) {
    Json value;
    EXPECT_EQ(run(*app, host, command, none, &value), "<ok>") << command;
    EXPECT_EQ(value, expected) << command;
  }
  // These names belong to the same `plugin:app` prefix on the page side, yet this family must
  // decline them and not answer with an error of its own.
  for (const char* absent : {"register_listener", "remove_listener", "app_show"}) {
    EXPECT_EQ(run(*app, host, absent, none), "<declined>") << absent;
  }
}

TEST(WindowFamily, QueriesByLabel) {
  FakeHost host;
  auto window = make_window_family();
  // The same payload goes to every command in the table, so those that concern no single window,
  // such as `cursor_position`, must also accept a label.
  const Json main = {{"label", "main"}};
  const std::vector<std::pair<std::string, Json>> answers = {
      {"title", "PAVIN.APP"},
      {"inner_size", {{"width", 2100}, {"height", 1360}}},
      {"inner_position", {{"x", 10}, {"y", 20}}},
      {"scale_factor", 2.0},
      {"is_maximized", false},
      {"theme", "light"},
      {"get_all_windows", Json::array({"main"})},
      {"primary_monitor", nullptr},
      {"cursor_position", {{"x", 5}, {"y", 6}}},
  };
  for (const auto& [command, expected] : answers) {
    Json value;
    EXPECT_EQ(run(*window, host, command, main, &value), "<ok>") << command;
    EXPECT_EQ(value, expected) << command;
  }
  Json monitors;
  EXPECT_EQ(run(*window, host, "available_monitors", Json::object(), &monitors), "<ok>");
  // Fatal on failure, because the lines below index into the array.
  ASSERT_EQ(monitors.size(), 2u);
  EXPECT_EQ(monitors[0]["workArea"]["size"], (Json{{"width", 3840}, {"height", 2110}}));
  EXPECT_EQ(monitors[0]["scaleFactor"], 2.0);
  Json nowhere;
  // A point on no monitor is a successful null answer and not an error.
  EXPECT_EQ(run(*window, host, "monitor_from_point", {{"x", -1}, {"y", 0}}, &nowhere), "<ok>");
  EXPECT_TRUE(nowhere.is_null());

  // The flag is read from the fake window itself, which shows that the command acted on it; the
  // second toggle restores the first state.
  EXPECT_EQ(run(*window, host, "internal_toggle_maximize", main), "<ok>");
  EXPECT_TRUE(host.main_window->maximized);
  EXPECT_EQ(run(*window, host, "internal_toggle_maximize", main), "<ok>");
  EXPECT_FALSE(host.main_window->maximized);
}

// Each flag query answers its own flag: flipping one flag changes that query's answer alone.
TEST(WindowFamily, EachFlagQueryReadsItsOwnFlag) {
  FakeHost host;
  auto window = make_window_family();
  const std::pair<const char*, bool backend::WindowState::*> flags[] = {
      {"is_fullscreen", &backend::WindowState::fullscreen},
      {"is_minimized", &backend::WindowState::minimized},
      {"is_focused", &backend::WindowState::focused},
      {"is_decorated", &backend::WindowState::decorated},
      {"is_resizable", &backend::WindowState::resizable},
      {"is_maximizable", &backend::WindowState::maximizable},
      {"is_minimizable", &backend::WindowState::minimizable},
      {"is_closable", &backend::WindowState::closable},
      {"is_visible", &backend::WindowState::visible},
      {"is_enabled", &backend::WindowState::enabled},
      {"is_always_on_top", &backend::WindowState::always_on_top},
  };
  const backend::WindowState start = host.main_window->flags;
  for (const auto& [flipped, field] : flags) {
    host.main_window->flags = start;
    host.main_window->flags.*field = !(start.*field);
    for (const auto& [command, read] : flags) {
      Json value;
      ASSERT_EQ(run(*window, host, command, Json::object(), &value), "<ok>") << command;
      EXPECT_EQ(value, host.main_window->flags.*read) << command << " after flipping " << flipped;
    }
  }
  host.main_window->flags = start;
  Json maximized;
  host.main_window->maximized = true;
  EXPECT_EQ(run(*window, host, "is_maximized", Json::object(), &maximized), "<ok>");
  EXPECT_EQ(maximized, true);
}

TEST(WindowFamily, BadLabelsAndArguments) {
  FakeHost host;
  auto window = make_window_family();
  EXPECT_EQ(run(*window, host, "title", {{"label", "other"}}), errors::window_not_found("other"));
  EXPECT_EQ(run(*window, host, "is_visible", {{"label", 1}}),
            "invalid args `label` for command `is_visible`: invalid type: integer `1`, expected a "
            "string");
  // A number in a string is not converted: "1" is refused for `x` although it would parse as a
  // number.
  EXPECT_EQ(run(*window, host, "monitor_from_point", {{"x", "1"}, {"y", 0}}),
            "invalid args `x` for command `monitor_from_point`: invalid type: string \"1\", "
            "expected f64");
  // Even with its title missing, `set_title` is declined and not reported as having bad arguments,
  // because the family does not know the command.
  EXPECT_EQ(run(*window, host, "set_title", {{"label", "main"}}), "<declined>");
  EXPECT_EQ(run(*window, host, "close", {{"label", "main"}}), "<declined>");
}

// A page that names no window or web view (the drag-region script calls
// internal_toggle_maximize with no arguments) is answered for its own: the calling one, not
// whichever is labelled "main".
TEST(WindowAndWebviewFamilies, WithoutALabelTheCallerAnswers) {
  FakeHost host;
  auto window = make_window_family();
  auto webview = make_webview_family();
  const struct {
    CommandFamily* family;
    const char* command;
  } commands[] = {
      {window.get(), "title"},           {window.get(), "inner_size"},
      {window.get(), "outer_position"},  {window.get(), "scale_factor"},
      {window.get(), "theme"},           {window.get(), "is_maximized"},
      {window.get(), "is_focused"},      {window.get(), "is_always_on_top"},
      {window.get(), "current_monitor"}, {window.get(), "cursor_position"},
      {webview.get(), "webview_size"},   {webview.get(), "webview_position"},
  };
  for (const auto& c : commands) {
    // The answer for the explicit label is the reference; a missing label and a null one must both
    // give the same.
    Json named, absent, null;
    EXPECT_EQ(run(*c.family, host, c.command, {{"label", "main"}}, &named), "<ok>") << c.command;
    EXPECT_EQ(run(*c.family, host, c.command, Json::object(), &absent), "<ok>") << c.command;
    EXPECT_EQ(run(*c.family, host, c.command, {{"label", nullptr}}, &null), "<ok>") << c.command;
    EXPECT_EQ(absent, named) << c.command;
    EXPECT_EQ(null, named) << c.command;
  }

  // A page in a second window toggles its own window, twice: maximised, then restored.
  auto other_window = std::make_shared<testing::FakeWindow>("other");
  // This window and its web view are not handed to the host, so the family can reach them only
  // through the calling web view.
  auto other =
      std::make_shared<testing::FakeWebview>("other", other_window, "https://app.example/");
  EXPECT_EQ(run(*window, host, "internal_toggle_maximize", Json::object(), nullptr, other), "<ok>");
  EXPECT_TRUE(other_window->maximized);
  EXPECT_FALSE(host.main_window->maximized);
  Json maximized;
  // `Json()` is a null payload, which must count as naming no window, just like an empty object.
  EXPECT_EQ(run(*window, host, "is_maximized", Json(), &maximized, other), "<ok>");
  EXPECT_EQ(maximized, true);
  EXPECT_EQ(run(*window, host, "internal_toggle_maximize", Json(), nullptr, other), "<ok>");
  EXPECT_FALSE(other_window->maximized);

  // A label that is given is still read, and must name a window.
  EXPECT_EQ(run(*window, host, "internal_toggle_maximize", {{"label", "nowhere"}}, nullptr, other),
            errors::window_not_found("nowhere"));
  // Only a missing or null label falls back to the caller; a label of the wrong type is an error.
  EXPECT_EQ(run(*window, host, "internal_toggle_maximize", {{"label", 7}}),
            "invalid args `label` for command `internal_toggle_maximize`: invalid type: integer "
            "`7`, expected a string");
  EXPECT_EQ(run(*webview, host, "webview_size", {{"label", false}}),
            "invalid args `label` for command `webview_size`: invalid type: boolean `false`, "
            "expected a string");
}

TEST(WebviewFamily, ListPositionSizeAndNoDevtools) {
  FakeHost host;
  auto webview = make_webview_family();
  Json value;
  EXPECT_EQ(run(*webview, host, "get_all_webviews", Json::object(), &value), "<ok>");
  EXPECT_EQ(value, Json::parse(R"([{"windowLabel":"main","label":"main"}])"));
  EXPECT_EQ(run(*webview, host, "webview_size", {{"label", "main"}}, &value), "<ok>");
  EXPECT_EQ(value, (Json{{"width", 2100}, {"height", 1360}}));
  EXPECT_EQ(run(*webview, host, "webview_position", {{"label", "main"}}, &value), "<ok>");
  // The same default host gives {10, 20} as the window's inner position, so this must be the web
  // view's own position and not the window's.
  EXPECT_EQ(value, (Json{{"x", 0}, {"y", 0}}));
  EXPECT_EQ(run(*webview, host, "webview_size", {{"label", "x"}}), errors::webview_not_found("x"));
  EXPECT_EQ(run(*webview, host, "internal_toggle_devtools", Json::object()), "<declined>");
  EXPECT_EQ(run(*webview, host, "print", Json::object()), "<declined>");
}

// Web views are found by their own labels, which need not be their windows': a page that names
// none is answered for its own web view, one that names another gets that one's.
TEST(WebviewFamily, WebviewsAreFoundByTheirOwnLabelOrAsTheCaller) {
  FakeHost host;
  auto webview = make_webview_family();
  auto tools = std::make_shared<testing::FakeWindow>("tools");
  auto panel = std::make_shared<testing::FakeWebview>("panel", tools, "https://app.example/");
  panel->own_position = backend::PhysicalPosition{30, 40};
  panel->own_size = backend::PhysicalSize{300, 200};
  host.more_webviews.push_back(panel);
  const Json panel_size = {{"width", 300}, {"height", 200}};
  const Json panel_position = {{"x", 30}, {"y", 40}};
  const Json main_size = {{"width", 2100}, {"height", 1360}};
  const Json main_position = {{"x", 0}, {"y", 0}};

  const struct {
    const char* command;
    Json payload;
    std::shared_ptr<backend::WebviewPort> from;
    Json expected;
  } cases[] = {
      {"webview_size", Json::object(), panel, panel_size},
      {"webview_position", Json::object(), panel, panel_position},
      {"webview_size", {{"label", nullptr}}, panel, panel_size},
      {"webview_size", Json::object(), nullptr, main_size},
      {"webview_position", Json::object(), nullptr, main_position},
      {"webview_size", {{"label", "panel"}}, nullptr, panel_size},
      {"webview_position", {{"label", "panel"}}, nullptr, panel_position},
      {"webview_size", {{"label", "main"}}, panel, main_size},
  };
  for (const auto& c : cases) {
    Json value;
    EXPECT_EQ(run(*webview, host, c.command, c.payload, &value, c.from), "<ok>") << c.payload;
    EXPECT_EQ(value, c.expected) << c.command << " " << c.payload;
  }
  // The window's label names no web view.
  EXPECT_EQ(run(*webview, host, "webview_size", {{"label", "tools"}}),
            errors::webview_not_found("tools"));
  Json listed;
  EXPECT_EQ(run(*webview, host, "get_all_webviews", Json::object(), &listed), "<ok>");
  EXPECT_EQ(listed, Json::parse(R"([{"windowLabel":"main","label":"main"},
                                   {"windowLabel":"tools","label":"panel"}])"));
}

TEST(PathFamily, TextOperations) {
  struct Case {
    std::string path, normalized, dirname, basename, extname;
  };
  // Normalizing resolves the dots, while the dirname only cuts the text: "/a/b/../c/./d.txt"
  // becomes "/a/c/d.txt", but its dirname stays "/a/b/../c/.". A trailing slash survives
  // normalizing ("a//b/" gives "a/b/") and is ignored by dirname and basename. Leading ".." parts
  // stay in a relative path and vanish at the root. A leading dot starts no extension, and of
  // several dots the last one counts.
  const std::vector<Case> cases = {
      {"", ".", ".", "", ""},
      {"/", "/", "/", "", ""},
      {"/a/b/../c/./d.txt", "/a/c/d.txt", "/a/b/../c/.", "d.txt", ".txt"},
      {"a//b/", "a/b/", "a", "b", ""},
      {"../../x", "../../x", "../..", "x", ""},
      {"/../x", "/x", "/..", "x", ""},
      {".bashrc", ".bashrc", ".", ".bashrc", ""},
      {"archive.tar.gz", "archive.tar.gz", ".", "archive.tar.gz", ".gz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_path(c.path), c.normalized) << c.path;
    EXPECT_EQ(dirname_of(c.path), c.dirname) << c.path;
    EXPECT_EQ(basename_of(c.path), c.basename) << c.path;
    EXPECT_EQ(extname_of(c.path), c.extname) << c.path;
  }
  EXPECT_EQ(basename_of("/a/b.txt", ".txt"), "b");
  // The suffix is not removed when it is the whole name, since that would leave an empty basename.
  EXPECT_EQ(basename_of("/a/.txt", ".txt"), ".txt");
  // The empty part is skipped and the result normalized: "/a/b/../c" becomes "/a/c".
  EXPECT_EQ(join_paths({"/a", "", "b/", "../c"}), "/a/c");
  EXPECT_EQ(join_paths({}), ".");
}

TEST(PathFamily, Commands) {
  FakeHost host;
  auto path = make_path_family();
  Json value;
  EXPECT_EQ(run(*path, host, "resolve_directory", {{"directory", 14}}, &value), "<ok>");
  // Only the end is compared, because the part before it depends on the machine and user running
  // the test.
  EXPECT_TRUE(value.get<std::string>().ends_with("/app.lumex")) << value;
  EXPECT_EQ(run(*path, host, "resolve_directory", {{"directory", 14}, {"path", "x/../y"}}, &value),
            "<ok>");
  EXPECT_TRUE(value.get<std::string>().ends_with("/app.lumex/y")) << value;
  // An absolute part discards what came before it, so "/c" drops "/a" and "b"; unlike normalizing,
  // this also removes the trailing slash of "d/".
  EXPECT_EQ(run(*path, host, "resolve", {{"paths", {"/a", "b", "/c", "d/"}}}, &value), "<ok>");
  EXPECT_EQ(value, "/c/d");
  EXPECT_EQ(run(*path, host, "is_absolute", {{"path", "a"}}, &value), "<ok>");
  EXPECT_EQ(value, false);
  // 99 is a well-formed number without a directory, so it fails later and with another message
  // than -1 below, which is refused while the argument is read.
  EXPECT_EQ(run(*path, host, "resolve_directory", {{"directory", 99}}),
            "unknown path: base directory 99 is not available");
  EXPECT_EQ(run(*path, host, "join", {{"paths", "a"}}),
            "invalid args `paths` for command `join`: invalid type: string \"a\", expected a "
            "sequence");
  EXPECT_EQ(run(*path, host, "resolve_directory", {{"directory", -1}}),
            "invalid args `directory` for command `resolve_directory`: invalid value: integer "
            "`-1`, expected u64");
}

}  // namespace
}  // namespace lumex::bridge
