/*
 * Drives the event command family the way a page does: most tests send a command with a JSON
 * payload through `run_command`, check the reply, then emit through the host's hub and read which
 * listener ids the web view was sent. The fixture opens one page load on one recording web view,
 * so listen records and event deliveries land in the same script list. A test that picks event
 * deliveries by position therefore clears the list after listening.
 */
#include <gtest/gtest.h>

#include "bridge/delivery.h"
#include "bridge/events/window_emitter.h"
#include "bridge/families/event_family.h"
#include "events_fakes.h"

namespace lumex::bridge {
namespace {

using testing::delivered_ids;
using testing::EventsHost;
using testing::RecordingWebview;
using testing::run_command;
using testing::value_of;

class EventFamilyTest : public ::testing::Test {
 protected:
  Reply call(const std::string& command, Json payload) {
    return run_command(*family, host, command, std::move(payload), page);
  }
  // Sends a listen command and takes the new id from the reply. It uses EXPECT because a fatal
  // gtest assertion cannot be used in a function that returns a value.
  EventId listen(const std::string& event, Json target, std::uint32_t handler) {
    Reply r = call("listen", {{"event", event}, {"target", target}, {"handler", handler}});
    EXPECT_FALSE(r.is_error) << value_of(r);
    return value_of(r).get<EventId>();
  }

  std::unique_ptr<CommandFamily> family = make_event_family();
  EventsHost host;
  std::shared_ptr<RecordingWebview> webview = std::make_shared<RecordingWebview>("main");
  // Built from `host.pages` and `webview`, so it must stay declared after both: members are
  // initialised in declaration order.
  std::shared_ptr<PageLoad> page = testing::open_page(host.pages, webview);
};

TEST_F(EventFamilyTest, ListenRecordsInThePageThenAnswersTheId) {
  EventId id = listen("native://resize", {{"kind", "Window"}, {"label", "main"}}, 42);
  ASSERT_EQ(webview->scripts().size(), 1u);
  EXPECT_EQ(webview->scripts()[0],
            listen_delivery("native://resize", id, EventTarget::window("main"), 42));
  // The target fits the window, but the event name does not, so a resize listener does not count
  // as a close subscription.
  EXPECT_TRUE(host.hub.has_page_listener(names::kEventCloseRequested, window_targets("main")) ==
              false);

  // Drops the listen record, so that script 0 below is the event delivery.
  webview->clear();
  ASSERT_TRUE(host.hub.emit_to(EventTarget::window("main"), "native://resize", nullptr).ok());
  EXPECT_EQ(delivered_ids(webview->scripts().at(0)), std::vector<EventId>{id});
}

TEST_F(EventFamilyTest, ListenWhileThePageIsReplacedFailsAndRecordsNothing) {
  // Makes `alive()` return false, which is how the fake plays a page that can no longer take
  // scripts.
  webview->failing = true;
  Reply r = call("listen", {{"event", "x"}, {"target", {{"kind", "Any"}}}, {"handler", 1}});
  EXPECT_TRUE(r.is_error);
  // The view must be alive again before the emission. Only then does an empty script list prove
  // that no listener was kept, since a recorded one would now be sent the event.
  webview->failing = false;
  ASSERT_TRUE(host.hub.emit("x", nullptr).ok());
  EXPECT_TRUE(webview->scripts().empty());
}

TEST_F(EventFamilyTest, ArgumentErrorsUseTheInvalidArgsFrame) {
  const std::string name_detail =
      "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
  const Json any = {{"kind", "Any"}};
  struct Case {
    std::string command;
    Json payload;
    std::string error;
  };
  // Each payload has exactly one fault, so the expected text does not depend on the order in which
  // arguments are checked. The frame names the argument and the command, and the detail after the
  // colon depends on the fault.
  const Case cases[] = {
      {"listen",
       {{"event", "a b"}, {"target", any}, {"handler", 1}},
       "invalid args `event` for command `listen`: " + name_detail},
      {"unlisten",
       {{"event", "a.b"}, {"eventId", 1}},
       "invalid args `event` for command `unlisten`: " + name_detail},
      {"emit", {{"event", "x!"}}, "invalid args `event` for command `emit`: " + name_detail},
      {"emit_to",
       {{"target", any}, {"event", "x y"}},
       "invalid args `event` for command `emit_to`: " + name_detail},
      {"listen",
       {{"event", "x"}, {"target", {{"kind", "Nowhere"}}}, {"handler", 1}},
       "invalid args `target` for command `listen`: unknown variant `Nowhere`, expected one of "
       "`Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
      {"emit_to",
       {{"target", {{"kind", "Window"}}}, {"event", "x"}},
       "invalid args `target` for command `emit_to`: missing field `label`"},
      {"listen",
       {{"event", "x"}, {"target", any}},
       "invalid args `handler` for command `listen`: command listen missing required key handler"},
      {"unlisten",
       {{"event", "x"}, {"eventId", "1"}},
       "invalid args `eventId` for command `unlisten`: invalid type: string \"1\", expected u32"},
  };
  for (const Case& c : cases) {
    Reply r = call(c.command, c.payload);
    ASSERT_TRUE(r.is_error) << c.payload;
    EXPECT_EQ(value_of(r), Json(c.error)) << c.payload;
  }
  // Neither a listen record nor an event went out: the arguments are rejected before anything
  // reaches the page.
  EXPECT_TRUE(webview->scripts().empty());
}

TEST_F(EventFamilyTest, UnlistenForgetsTheListenerAndASecondUnlistenSucceeds) {
  EventId a = listen("tick", {{"kind", "Any"}}, 1);
  EventId b = listen("tick", {{"kind", "Any"}}, 2);
  // The second pass names an id that is already gone and must still answer null without an error.
  for (int i = 0; i < 2; ++i) {
    Reply r = call("unlisten", {{"event", "tick"}, {"eventId", a}});
    EXPECT_FALSE(r.is_error);
    EXPECT_EQ(value_of(r), Json(nullptr));
  }
  webview->clear();
  ASSERT_TRUE(host.hub.emit("tick", nullptr).ok());
  EXPECT_EQ(delivered_ids(webview->scripts().at(0)), std::vector<EventId>{b});
}

TEST_F(EventFamilyTest, PageEmissionsReachTheirTargetsWithNullForAMissingPayload) {
  EventId any = listen("note", {{"kind", "Any"}}, 1);
  EventId other = listen("note", {{"kind", "Window"}, {"label", "other"}}, 2);
  webview->clear();

  EXPECT_FALSE(call("emit", {{"event", "note"}}).is_error);
  // The payload is the last line of a delivery, after the ids and the event name, so a missing
  // payload shows up as a line reading `null`.
  EXPECT_NE(webview->scripts().at(0).find("\nnull"), std::string::npos);
  // A plain emit applies no target filter, so even the listener for window `other` is listed.
  EXPECT_EQ(delivered_ids(webview->scripts()[0]), (std::vector<EventId>{any, other}));

  webview->clear();
  Reply r = call("emit_to", {{"target", {{"kind", "AnyLabel"}, {"label", "main"}}},
                             {"event", "note"},
                             {"payload", {{"k", "v"}}}});
  EXPECT_FALSE(r.is_error);
  EXPECT_NE(webview->scripts().at(0).find("\n{\"k\":\"v\"}"), std::string::npos);
  EXPECT_EQ(delivered_ids(webview->scripts()[0]), std::vector<EventId>{any});
}

TEST_F(EventFamilyTest, AnEmissionThatFailsInAWebviewRejectsThePageCall) {
  listen("note", {{"kind", "Any"}}, 1);
  // The listener exists but its view refuses delivery, so the hub's failure has to come back as an
  // error reply to the emitting page.
  webview->failing = true;
  EXPECT_TRUE(call("emit", {{"event", "note"}}).is_error);
}

TEST_F(EventFamilyTest, UnknownCommandIsDeclined) {
  // Calls `handle` directly because `run_command` expects the family to accept the command and to
  // answer it.
  CommandCall c{"plugin:event|nope", "nope", Json::object(), {}, {}, webview, Answer(), page};
  EXPECT_FALSE(family->handle(c, host));
}

}  // namespace
}  // namespace lumex::bridge
