#include <gtest/gtest.h>

#include "bridge/events/window_emitter.h"
#include "events_fakes.h"

namespace lumex::bridge {
namespace {

// Records, per event name, the payloads that native listeners of one target received.
struct Recorder {
  Recorder(EventHub& hub, EventTarget target) {
    for (std::string_view name :
         {names::kEventResized, names::kEventMoved, names::kEventFocus, names::kEventBlur,
          names::kEventScaleChange, names::kEventThemeChanged, names::kEventDestroyed,
          names::kEventDragEnter, names::kEventDragOver, names::kEventDragDrop,
          names::kEventDragLeave, names::kEventWindowCreated, names::kEventWebviewCreated}) {
      (void)hub.listen(name, target, [this](const NativeEvent& e) {
        got.emplace_back(std::string(e.name), Json::parse(e.payload));
      });
    }
  }
  std::vector<std::pair<std::string, Json>> got;
};

TEST(WindowEmitter, WindowChangesReachTheWindowsListenersOnceEach) {
  PageLoads pages;
  EventHub hub{pages};
  Recorder window(hub, EventTarget::window("main"));
  Recorder webview_window(hub, EventTarget::webview_window("main"));
  Recorder other(hub, EventTarget::window("other"));
  Recorder webview(hub, EventTarget::webview("main"));
  WindowEmitter events(hub, "main", "main");

  events.theme_changed("light");  // the starting theme: nothing
  events.resized({800, 600});
  events.resized({800, 600});
  events.moved({10, 20});
  events.focus_changed(true);
  events.focus_changed(false);
  events.scale_changed(2, {1600, 1200});
  events.theme_changed("dark");
  events.destroyed();

  const std::vector<std::pair<std::string, Json>> expected = {
      {"native://resize", {{"width", 800}, {"height", 600}}},
      {"native://move", {{"x", 10}, {"y", 20}}},
      {"native://focus", nullptr},
      {"native://blur", nullptr},
      {"native://scale-change",
       {{"scaleFactor", 2.0}, {"size", {{"width", 1600}, {"height", 1200}}}}},
      {"native://theme-changed", "dark"},
      {"native://destroyed", nullptr},
  };
  EXPECT_EQ(window.got, expected);
  EXPECT_EQ(webview_window.got, expected);
  EXPECT_TRUE(other.got.empty());
  EXPECT_TRUE(webview.got.empty());
}

TEST(WindowEmitter, CreationGoesToEveryTarget) {
  PageLoads pages;
  EventHub hub{pages};
  Recorder other(hub, EventTarget::window("other"));
  WindowEmitter(hub, "main", "main").created();
  const std::vector<std::pair<std::string, Json>> expected = {
      {"native://window-created", {{"label", "main"}}},
      {"native://webview-created", {{"label", "main"}}}};
  EXPECT_EQ(other.got, expected);
}

TEST(WindowEmitter, DragReportsBecomeEnterOverDropOrLeaveForTheWebviewWindowOnly) {
  PageLoads pages;
  EventHub hub{pages};
  Recorder webview_window(hub, EventTarget::webview_window("main"));
  Recorder window(hub, EventTarget::window("main"));
  WindowEmitter events(hub, "main", "main");

  events.drag_motion({1, 1});  // the list is not read yet: no enter
  events.drag_data({"/tmp/a b.txt"});
  events.drag_motion({2, 2});
  events.drag_dropped({3, 3});
  events.drag_motion({4, 4});  // a second drag, whose list comes first this time
  events.drag_data({"/x"});
  events.drag_left();
  events.drag_left();  // nothing is being dragged any more

  const Json paths = Json::array({"/tmp/a b.txt"});
  const std::vector<std::pair<std::string, Json>> expected = {
      {"native://drag-enter", {{"paths", paths}, {"position", {{"x", 1}, {"y", 1}}}}},
      {"native://drag-over", {{"position", {{"x", 2}, {"y", 2}}}}},
      {"native://drag-drop", {{"paths", paths}, {"position", {{"x", 3}, {"y", 3}}}}},
      {"native://drag-enter", {{"paths", Json::array({"/x"})}, {"position", {{"x", 4}, {"y", 4}}}}},
      {"native://drag-leave", nullptr},
  };
  EXPECT_EQ(webview_window.got, expected);
  EXPECT_TRUE(window.got.empty());
}

}  // namespace
}  // namespace lumex::bridge
