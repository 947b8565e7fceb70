/*
 * Lets bridge code run in a unit test with no real window, web view or event loop. FakeHost ties
 * the doubles together: it creates one window and one web view, both labelled "main", reports the
 * page at kFrontend as committed and keeps the resulting page load in main_page. Code under test
 * reads fixed answers and leaves its effects in public fields such as popups, scripts and tasks,
 * which a test then inspects. family_call() builds a call that answers into a Replies, so that
 * object has to outlive the call.
 */
#pragma once
// Test doubles for the dispatcher and families: a window and a web view with fixed answers, a
// host built around the compiled-in context, and a recorder of the one answer a call gets.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "access/access_state.h"
#include "backend/backend.h"
#include "bridge/answer.h"
#include "bridge/command_family.h"
#include "bridge/events/event_hub.h"
#include "bridge/menu/menu_edits.h"
#include "bridge/page_load.h"
#include "bridge/resources.h"
#include "bridge/shell_services.h"
#include "config/app_context.h"
#include "config/context_creation.h"
#include "events_fakes.h"

namespace lumex::bridge::testing {

// Serves both as the configured frontend location and as the main web view's address, so that web
// view shows a page of the application's own origin.
inline constexpr std::string_view kFrontend = "https://app.example/";

class FakeWindow : public backend::WindowPort {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  std::string title() const override { return "PAVIN.APP"; }
  double scale_factor() const override { return 2; }
  backend::PhysicalPosition inner_position() const override { return {10, 20}; }
  backend::PhysicalPosition outer_position() const override { return {0, 0}; }
  // At scale factor 2 this is 1050 by 680 logical pixels. Inner and outer answers differ in
  // position and height, so a caller that swaps them gets other numbers.
  backend::PhysicalSize inner_size() const override { return {2100, 1360}; }
  backend::PhysicalSize outer_size() const override { return {2100, 1400}; }
  std::string theme() const override { return "light"; }
  backend::WindowState state() const override {
    // `maximized` is written over the copy last, so setting flags.maximized has no effect; set the
    // separate field or call toggle_maximize().
    backend::WindowState state = flags;
    state.maximized = maximized;
    return state;
  }
  void toggle_maximize() override { maximized = !maximized; }
  void minimize() override {}
  void set_fullscreen(bool) override {}
  void close() override {}
  std::optional<backend::Monitor> current_monitor() const override { return monitor(); }
  std::optional<backend::Monitor> primary_monitor() const override { return std::nullopt; }
  std::vector<backend::Monitor> available_monitors() const override {
    return {monitor(), monitor()};
  }
  std::optional<backend::Monitor> monitor_from_point(double x, double) const override {
    // Only x decides: (-1, 5) lies on no monitor, while (0, -5) still gets the screen.
    if (x < 0) return std::nullopt;
    return monitor();
  }
  backend::PhysicalPosition cursor_position() const override { return {5, 6}; }
  std::shared_ptr<backend::MenuNode> menu() const override { return shown; }
  void set_menu(std::shared_ptr<backend::MenuNode> menu) override {
    shown = std::move(menu);
    // Counts every call, also one that sets the same menu again.
    ++menu_renders;
  }
  void popup_menu(std::shared_ptr<backend::MenuNode> menu,
                  std::optional<backend::PhysicalPosition> at) override {
    popups.emplace_back(std::move(menu), at);
  }

  static backend::Monitor monitor() {
    // The second position and size leave out 50 pixels at the top and end at the same bottom edge
    // as the first: 50 + 2110 = 2160.
    return {"screen", 2, {0, 0}, {3840, 2160}, {0, 50}, {3840, 2110}};
  }
  bool maximized = false;
  backend::WindowState flags = [] {
    backend::WindowState state;
    state.focused = true;
    return state;
  }();
  std::shared_ptr<backend::MenuNode> shown;
  int menu_renders = 0;
  std::vector<
      std::pair<std::shared_ptr<backend::MenuNode>, std::optional<backend::PhysicalPosition>>>
      popups;

 private:
  std::string label_;
};

class FakeWebview : public backend::WebviewPort {
 public:
  // The label is independent of the window's, so a web view labelled "main" can sit in a window
  // with another label. The window must not be null, as window_label() reads through it.
  FakeWebview(std::string label, std::shared_ptr<FakeWindow> window, std::string url)
      : label_(std::move(label)), window_(std::move(window)), url_(std::move(url)) {}
  std::string label() const override { return label_; }
  std::string window_label() const override { return window_->label(); }
  std::string url() const override { return url_; }
  // Records the delivery texts, unwrapped.
  void run_in_bridge_world(const std::string& script) override {
    scripts.push_back(unwrap_delivery(script).second);
  }
  std::shared_ptr<backend::WindowPort> window() const override { return window_; }
  // A web view that shares its window says where it lies in it; by default it fills it.
  backend::PhysicalPosition position() const override {
    return own_position.value_or(backend::PhysicalPosition{});
  }
  backend::PhysicalSize size() const override { return own_size.value_or(WebviewPort::size()); }
  std::vector<std::string> scripts;
  std::optional<backend::PhysicalPosition> own_position;
  std::optional<backend::PhysicalSize> own_size;

 private:
  std::string label_;
  std::shared_ptr<FakeWindow> window_;
  std::string url_;
};

inline AppContext test_context() {
  auto context = create_context();
  // A fatal gtest assertion needs a function returning void, so a failed creation is reported with
  // ADD_FAILURE.
  if (!context) ADD_FAILURE() << context.error().message;
  AppContext out = std::move(context).value();
  // Replaces the location from the build, so page addresses are compared with kFrontend whatever
  // the build configured.
  out.config.build.frontend_location = Url::parse(kFrontend).value();
  return out;
}

class FakeHost : public ShellServices {
 public:
  FakeHost() : context_(test_context()), access_(access::compiled_access_data()) {
    main_window = std::make_shared<FakeWindow>("main");
    main_webview = std::make_shared<FakeWebview>("main", main_window, std::string(kFrontend));
    // The page is committed before it is looked up with the test token; family_call() later passes
    // main_page as the calling document.
    pages.committed(main_webview);
    main_page = pages.for_call(main_webview, kTestToken);
  }
  const AppContext& context() const override { return context_; }
  const access::AccessState& access() const override { return access_; }
  EventHub& events() override { return hub_; }
  std::shared_ptr<backend::WindowPort> window(std::string_view label) override {
    // Knows the main window alone: windows behind more_webviews are not found by label.
    return label == "main" ? main_window : nullptr;
  }
  std::vector<std::shared_ptr<backend::WebviewPort>> webviews() override {
    std::vector<std::shared_ptr<backend::WebviewPort>> all{main_webview};
    all.insert(all.end(), more_webviews.begin(), more_webviews.end());
    return all;
  }
  // A small stand-in for the default menu: one submenu with a Copy item.
  std::shared_ptr<backend::MenuNode> default_menu() override {
    // Each call builds a new tree, so edits to one result do not show in the next.
    auto copy = std::make_shared<backend::MenuNode>();
    copy->kind = backend::MenuKind::Predefined;
    copy->id = next_menu_item_id();
    copy->text = "&Copy";
    copy->action = backend::StandardAction::Copy;
    auto edit = std::make_shared<backend::MenuNode>();
    edit->kind = backend::MenuKind::Submenu;
    edit->id = next_menu_item_id();
    edit->text = "Edit";
    edit->append(copy);
    auto root = std::make_shared<backend::MenuNode>();
    root->kind = backend::MenuKind::Menu;
    root->id = next_menu_item_id();
    root->append(edit);
    return root;
  }
  // Nothing runs here: a test can look at the state between a command's return and its deferred
  // answer, then call the task itself.
  void run_task(std::function<void()> task) override { tasks.push_back(std::move(task)); }

  std::shared_ptr<FakeWindow> main_window;
  std::shared_ptr<FakeWebview> main_webview;
  std::vector<std::shared_ptr<FakeWebview>> more_webviews;  // listed after the main one
  PageLoads pages;
  std::shared_ptr<PageLoad> main_page;  // the document the main web view shows
  std::vector<std::function<void()>> tasks;

 private:
  AppContext context_;
  access::AccessState access_;
  // Members are built in declaration order, so `pages`, declared above, already exists when the
  // hub is made from it.
  EventHub hub_{pages};
};

// Records every reply an Answer sends (a dropped call records std::nullopt).
struct Replies {
  std::vector<std::optional<Reply>> got;
  Answer answer() {
    // Captures `this`, so the Replies must neither move nor be destroyed while an answer made here
    // can still send. Several answers share one list.
    return Answer([this](std::optional<Reply> reply) { got.push_back(std::move(reply)); });
  }
  // The text of the single error reply, or "<ok>" / "<dropped>" / "<n replies>".
  std::string outcome() const {
    // Checked first, so a missing answer and a double one both show as a count: "<0 replies>" or
    // "<2 replies>".
    if (got.size() != 1) return "<" + std::to_string(got.size()) + " replies>";
    if (!got[0]) return "<dropped>";
    if (!got[0]->is_error) return "<ok>";
    return std::get<Json>(got[0]->value).get<std::string>();
  }
  // Reads the first reply alone and needs one that was not dropped, so check outcome() beforehand.
  Json value() const { return std::get<Json>(got.at(0)->value); }
};

// A call of one command of `family` from the host's main web view, answered into `replies`.
inline CommandCall family_call(const CommandFamily& family, FakeHost& host,
                               const std::string& command, Json payload, Replies& replies) {
  // Family "app" and command "name" give the key "plugin:app|name". The call is built without a
  // dispatcher and so without an admission check, ready for the family's handle().
  return CommandCall{"plugin:" + std::string(family.name()) + "|" + command,
                     command,
                     std::move(payload),
                     {},
                     {},
                     host.main_webview,
                     replies.answer(),
                     host.main_page};
}

}  // namespace lumex::bridge::testing
