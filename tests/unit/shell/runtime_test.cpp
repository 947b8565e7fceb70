/*
 * Drives the shell's Runtime with a fake back-end, windows, web views and plug-ins, so its life
 * cycle can be checked without a display or an event loop. A test builds a runtime, attaches a
 * back-end where one is needed, and then plays the back-end's part by reporting web views created,
 * pages committed or ended, and windows destroyed. Start-up order is read from g_trace, which the
 * fakes and the setup callback share and append to; a test that compares it must clear it first,
 * as it outlives the test. Page events are read from the scripts a FakeWebview collects.
 */
#include "shell/runtime.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "bridge/resources.h"
#include "config/build_settings.h"
#include "config/context_creation.h"
#include "gtest/gtest.h"

namespace lumex::shell {
namespace {

// Its label and menu are the state it keeps; sizes, positions, theme and monitors are fixed
// answers. The menu is stored as the same pointer it was given, so a test can tell by identity
// whether the runtime has replaced it.
class FakeWindow final : public backend::WindowPort {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  std::string title() const override { return {}; }
  double scale_factor() const override { return 1; }
  backend::PhysicalPosition inner_position() const override { return {}; }
  backend::PhysicalPosition outer_position() const override { return {}; }
  backend::PhysicalSize inner_size() const override { return {}; }
  backend::PhysicalSize outer_size() const override { return {}; }
  std::string theme() const override { return "light"; }
  backend::WindowState state() const override { return {}; }
  void toggle_maximize() override {}
  void minimize() override {}
  void set_fullscreen(bool) override {}
  void close() override {}
  std::optional<backend::Monitor> current_monitor() const override { return std::nullopt; }
  std::optional<backend::Monitor> primary_monitor() const override { return std::nullopt; }
  std::vector<backend::Monitor> available_monitors() const override { return {}; }
  std::optional<backend::Monitor> monitor_from_point(double, double) const override {
    return std::nullopt;
  }
  backend::PhysicalPosition cursor_position() const override { return {}; }
  std::shared_ptr<backend::MenuNode> menu() const override { return menu_; }
  void set_menu(std::shared_ptr<backend::MenuNode> menu) override { menu_ = std::move(menu); }
  void popup_menu(std::shared_ptr<backend::MenuNode>,
                  std::optional<backend::PhysicalPosition>) override {}

 private:
  std::string label_;
  std::shared_ptr<backend::MenuNode> menu_;
};

// The web view and its window share one label, so a web view "main" belongs to window "main" and a
// close request for that window reaches its page. Scripts are kept rather than run, which lets a
// test search them for delivered events.
class FakeWebview final : public backend::WebviewPort {
 public:
  explicit FakeWebview(std::string label = "main") : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  std::string window_label() const override { return label_; }
  std::string url() const override { return "http://127.0.0.1:47801/"; }
  void run_in_bridge_world(const std::string& script) override { scripts.push_back(script); }
  // The window is passed to webview_created as a separate argument, so a test can leave it out
  // with nullptr.
  std::shared_ptr<backend::WindowPort> window() const override { return nullptr; }
  std::vector<std::string> scripts;

 private:
  std::string label_;
};

// What the test plug-ins, the back-end and the setup callback saw, in order.
std::vector<std::string> g_trace;

// A back-end that records what the shell asks of it.
class FakeBackend final : public backend::Backend {
 public:
  Result<void> init(backend::Host&) override { return {}; }
  void run() override {}
  void quit() override { ++quits; }
  // Runs the function at once on the caller's stack: run() does nothing here, so a queued function
  // would never be called.
  void post(std::function<void()> fn) override { fn(); }
  std::string application_name() const override { return "lumex"; }
  Result<void> create_window(const backend::WindowSpec& spec) override {
    // Recorded before the failure check, so a refused window leaves its entry as well.
    g_trace.push_back("window " + spec.webview_label + " " + spec.settings.title + " " +
                      spec.start_address);
    if (fail_windows) return Error{"no window"};
    return {};
  }
  void show_about(const backend::AboutData&, std::string_view) override {}

  bool fail_windows = false;
  int quits = 0;
};

class FakePlugin final : public Plugin {
 public:
  FakePlugin(std::string name, bool fail) : name_(std::move(name)), fail_(fail) {}
  std::string_view name() const override { return name_; }
  Result<void> initialize(const Json& settings, bridge::ShellServices&) override {
    // A plug-in without an entry in the settings gets a JSON null, which dump() writes as "null":
    // "init unconfigured null".
    g_trace.push_back("init " + name_ + " " + settings.dump());
    if (fail_) return Error{"no good"};
    return {};
  }
  std::vector<std::unique_ptr<bridge::CommandFamily>> take_families() override { return {}; }
  std::string page_script() const override { return "/* " + name_ + " */"; }

 private:
  std::string name_;
  bool fail_;
};

Result<void> tracing_setup(App&) {
  g_trace.push_back("setup");
  return {};
}

Result<void> failing_setup(App&) { return Error{"setup broke"}; }

// ASSERT macros cannot be used in a function that returns a value, so a failure is noted with
// EXPECT and comes back as nullptr. Callers check for that before they use the runtime.
std::shared_ptr<Runtime> make_runtime(SetupFn setup = tracing_setup,
                                      std::vector<std::unique_ptr<Plugin>> plugins = {}) {
  auto context = create_context();
  EXPECT_TRUE(context.ok());
  auto runtime =
      Runtime::create(std::move(*context), ShellParts{setup, std::move(plugins), nullptr}, "lumex");
  EXPECT_TRUE(runtime.ok()) << (runtime.ok() ? "" : runtime.error().message);
  return runtime.ok() ? *runtime : nullptr;
}

TEST(Runtime, PluginsInitialiseInRegistrationOrderWithTheirSettings) {
  g_trace.clear();
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(std::make_unique<FakePlugin>("shell", false));
  plugins.push_back(std::make_unique<FakePlugin>("opener", false));
  plugins.push_back(std::make_unique<FakePlugin>("unconfigured", false));
  auto runtime = make_runtime(tracing_setup, std::move(plugins));
  ASSERT_NE(runtime, nullptr);
  // Three entries for three plug-ins: although tracing_setup was handed over, creating the runtime
  // has not called it.
  ASSERT_EQ(g_trace.size(), 3u);
  EXPECT_TRUE(g_trace[0].starts_with("init shell {"));  // the record's "shell" entry
  EXPECT_TRUE(g_trace[1].starts_with("init opener "));
  EXPECT_EQ(g_trace[2], "init unconfigured null");
  EXPECT_EQ(runtime->plugin_scripts(),
            (std::vector<std::string>{"/* shell */", "/* opener */", "/* unconfigured */"}));
}

TEST(Runtime, APluginThatFailsToInitialiseStopsTheRun) {
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(std::make_unique<FakePlugin>("shell", true));
  // Built by hand because make_runtime would count the expected error as a failure of the test.
  auto context = create_context();
  ASSERT_TRUE(context.ok());
  auto runtime = Runtime::create(std::move(*context),
                                 ShellParts{nullptr, std::move(plugins), nullptr}, "lumex");
  ASSERT_FALSE(runtime.ok());
  EXPECT_EQ(runtime.error().message, "plugin shell failed to initialize: no good");
}

TEST(Runtime, StartWindowsAreCreatedBeforeSetupIsCalledOnce) {
  g_trace.clear();
  auto runtime = make_runtime();
  ASSERT_NE(runtime, nullptr);
  FakeBackend backend;
  // loop_ready opens the start windows through the attached back-end, so attach has to come first.
  runtime->attach(backend);
  runtime->loop_ready();
  // The window starts at the address this build was configured with.
  const std::string window = "window main PAVIN.APP " + std::string(config::kAppUrl);
  EXPECT_EQ(g_trace, (std::vector<std::string>{window, "setup"}));
}

// EXPECT_EXIT runs its block in a child process, so exit code 101 ends the child and not the test
// program, and the message is matched against the child's stderr. The second block uses a back-end
// that opens windows, so start-up gets as far as the setup callback and fails there.
TEST(RuntimeDeathTest, WindowOrSetupFailureIsAFatalStop) {
  FakeBackend failing;
  failing.fail_windows = true;
  EXPECT_EXIT(
      {
        auto runtime = make_runtime();
        runtime->attach(failing);
        runtime->loop_ready();
      },
      testing::ExitedWithCode(101), "Failed to setup app: no window");
  FakeBackend backend;
  EXPECT_EXIT(
      {
        auto runtime = make_runtime(failing_setup);
        runtime->attach(backend);
        runtime->loop_ready();
      },
      testing::ExitedWithCode(101), "Failed to setup app: setup broke");
}

TEST(Runtime, CloseIsLeftToThePageOnlyWhenItListensForThisWindow) {
  using T = bridge::EventTarget;
  struct Case {
    const char* what;
    std::optional<T> listener;
    bool closes;
    bool hears;  // the listener is sent the event
  };
  // Hearing the request and holding the window open are separate. A listener for any target hears
  // it, yet the window still closes; one that names window "main", as a window or a webview
  // window, hears it and keeps the window open. The target webview "main" has the right label but
  // the wrong kind, so it neither hears the request nor stops the close.
  const Case cases[] = {
      {"no listener", std::nullopt, true, false},
      {"any target", T::any(), true, true},
      {"window main", T::window("main"), false, true},
      {"webview window main", T::webview_window("main"), false, true},
      {"window other", T::window("other"), true, false},
      {"webview main", T::webview("main"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto runtime = make_runtime();
    ASSERT_NE(runtime, nullptr);
    auto webview = std::make_shared<FakeWebview>();
    runtime->webview_created(webview, nullptr);
    const bridge::EventId id = bridge::EventHub::next_event_id();
    runtime->page_committed(webview);
    auto page = runtime->page_of(webview, "0123456789abcdef0123456789abcdef");
    ASSERT_NE(page, nullptr);
    if (c.listener) page->add_listener("native://close-requested", {id, *c.listener, 7});
    EXPECT_EQ(runtime->close_requested("main"), c.closes);
    // The request is heard whether or not the page decides the close.
    const std::string delivered = "E" + std::to_string(id) + "\\nnative://close-requested";
    const bool heard = std::any_of(
        webview->scripts.begin(), webview->scripts.end(),
        [&](const std::string& script) { return script.find(delivered) != std::string::npos; });
    EXPECT_EQ(heard, c.hears);
  }
}

TEST(Runtime, TheLastWindowGoneEndsTheApplication) {
  auto runtime = make_runtime();
  ASSERT_NE(runtime, nullptr);
  FakeBackend backend;
  runtime->attach(backend);
  // The test keeps no pointer to these web views and windows, so those it finds later are kept
  // alive by the runtime.
  runtime->webview_created(std::make_shared<FakeWebview>("main"),
                           std::make_shared<FakeWindow>("main"));
  runtime->webview_created(std::make_shared<FakeWebview>("second"),
                           std::make_shared<FakeWindow>("second"));
  EXPECT_EQ(runtime->webviews().size(), 2u);

  runtime->window_destroyed("main");
  EXPECT_EQ(backend.quits, 0) << "a window is still open";
  EXPECT_EQ(runtime->webviews().size(), 1u);
  EXPECT_NE(runtime->window("second"), nullptr);

  runtime->window_destroyed("second");
  EXPECT_EQ(backend.quits, 1);
  EXPECT_TRUE(runtime->webviews().empty());
}

TEST(Runtime, WhatAPageHoldsGoesWithItsPageOrWindow) {
  auto runtime = make_runtime();
  ASSERT_NE(runtime, nullptr);
  FakeBackend backend;
  runtime->attach(backend);
  auto webview = std::make_shared<FakeWebview>();
  auto other = std::make_shared<FakeWebview>("other");
  runtime->webview_created(webview, nullptr);
  runtime->webview_created(other, nullptr);
  // The use count shows who still holds the image. It starts at 1, and the two pages bring it to
  // 3. The new document in "main" drops it to 2, its own add makes it 3 again, and the end of that
  // page returns it to 2. Destroying "other" leaves the test's own pointer, 1. The test holds on
  // to the page objects throughout, so the count falls because their resources are emptied, not
  // because the pages are freed.
  const auto image = std::make_shared<backend::RgbaImage>(backend::RgbaImage{1, 1, {0, 0, 0, 0}});
  runtime->page_committed(webview);
  runtime->page_committed(other);
  auto page = runtime->page_of(webview, "0123456789abcdef0123456789abcdef");
  auto kept = runtime->page_of(other, "ffffffffffffffffffffffffffffffff");
  ASSERT_NE(page, nullptr);
  page->resources().add(image);
  kept->resources().add(image);

  runtime->page_committed(webview);  // a new document in web view "main"
  EXPECT_TRUE(page->ended());
  EXPECT_EQ(page->resources().size(), 0u);
  EXPECT_EQ(kept->resources().size(), 1u);
  // A late call of the replaced document is dropped; the new document is another page load.
  EXPECT_EQ(runtime->page_of(webview, "0123456789abcdef0123456789abcdef"), nullptr);
  // A different identifier from the replaced document's, here in its first digit, is what makes
  // this a new page load.
  auto next = runtime->page_of(webview, "1123456789abcdef0123456789abcdef");
  ASSERT_NE(next, nullptr);
  next->resources().add(image);
  runtime->page_ended(*webview);  // its web process died
  EXPECT_TRUE(next->ended());
  EXPECT_EQ(image.use_count(), 2);  // the test's and the other web view's
  runtime->window_destroyed("other");
  EXPECT_TRUE(kept->ended());
  EXPECT_EQ(image.use_count(), 1);
}

TEST(Runtime, AMenuBarShowsTheDefaultMenuAgainWhenThePageThatSetItEnds) {
  auto runtime = make_runtime();
  ASSERT_NE(runtime, nullptr);
  FakeBackend backend;
  runtime->attach(backend);
  auto window = std::make_shared<FakeWindow>("main");
  auto other = std::make_shared<FakeWindow>("other");
  auto webview = std::make_shared<FakeWebview>();
  runtime->webview_created(webview, window);
  runtime->page_committed(webview);
  auto page = runtime->page_of(webview, "0123456789abcdef0123456789abcdef");
  ASSERT_NE(page, nullptr);
  auto own = std::make_shared<backend::MenuNode>();
  auto shown_elsewhere = std::make_shared<backend::MenuNode>();
  window->set_menu(own);
  // showed_menu records that the page put this menu on the window; the test sets the menu itself
  // just before. When the page ends, a recorded window goes back to the default menu if it still
  // shows the recorded one. Window "main" does, while "other" shows a different node by then and
  // is left alone.
  page->showed_menu({window, own});
  page->showed_menu({other, own});
  other->set_menu(shown_elsewhere);  // replaced since: not the page's menu any more

  runtime->page_committed(webview);  // the page that set the menus is replaced
  ASSERT_NE(window->menu(), nullptr);
  EXPECT_NE(window->menu(), own);
  EXPECT_EQ(window->menu()->kind, backend::MenuKind::Menu);  // a fresh default menu
  EXPECT_EQ(other->menu(), shown_elsewhere);
  // Neither the window nor the page's records may keep the old menu: the page object is still
  // alive here, so a record left in it would show in the count.
  EXPECT_EQ(own.use_count(), 1);  // held by nothing the page left behind
}

}  // namespace
}  // namespace lumex::shell
