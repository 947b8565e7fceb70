/*
 * Tests the event hub without the command layer: page listeners are put straight into `PageLoads`,
 * native ones go through `listen`, and emissions are checked by the ids read back from recording
 * web views or by the callbacks that ran. Most tests build their own `PageLoads` and a hub on top
 * of it, so listeners do not leak between them, while listener ids come from one counter shared by
 * all hubs. Adding a page listener here sends no script, so the recorded scripts are event
 * deliveries alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "bridge/events/event_hub.h"
#include "bridge/events/window_emitter.h"
#include "events_fakes.h"

namespace lumex::bridge {
namespace {

using testing::add_listener;
using testing::delivered_ids;
using testing::RecordingWebview;
using testing::remove_listener;

// Letters and digits are judged as decoded characters, not bytes, so multi-byte names pass while
// bytes that are not UTF-8 fail. A newline has to be refused because the delivery text separates
// ids, name and payload by newlines. The NUL case passes its length, 5, since a plain literal
// would end at `nul` and be valid.
TEST(EventName, AcceptsLettersDigitsOfAnyScriptAndFourMarks) {
  struct Case {
    std::string name;
    bool valid;
  };
  const Case cases[] = {
      {"heartbeat", true},
      {"native://resize", true},
      {"a-b_c/d:e9", true},
      {"\xc3\xa9v\xc3\xa9nement", true},   // "événement"
      {"\xe4\xba\x8b\xe4\xbb\xb6", true},  // CJK letters
      {"\xd9\xa3", true},                  // Arabic-Indic digit three
      {"with space", false},
      {"dot.name", false},
      {"quote'", false},
      {"back\\slash", false},
      {"semi;colon", false},
      {"new\nline", false},
      {"\xff\xfe", false},  // not UTF-8
      {std::string("nul\0x", 5), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_event_name(c.name), c.valid) << c.name;
}

// The native side words a bad name differently from the page commands and appends the name itself.
// The check comes before any delivery: there are no listeners here, and the calls still fail.
TEST(EventName, NativeEmitAndListenRejectABadNameWithTheEmitText) {
  PageLoads pages;
  EventHub hub{pages};
  auto emitted = hub.emit("a b", nullptr);
  ASSERT_FALSE(emitted.ok());
  EXPECT_EQ(emitted.error().message,
            "only alphanumeric, '-', '/', ':', '_' permitted for event names: a b");
  auto to = hub.emit_to(EventTarget::window("main"), "a.b", nullptr);
  ASSERT_FALSE(to.ok());
  EXPECT_EQ(to.error().message,
            "only alphanumeric, '-', '/', ':', '_' permitted for event names: a.b");
  EXPECT_FALSE(hub.listen("x y", EventTarget::any(), [](const NativeEvent&) {}).ok());
}

TEST(EventTargetJson, ReadsEveryKindAndRejectsMalformedTargets) {
  for (const EventTarget& t :
       {EventTarget::any(), EventTarget::any_label("a"), EventTarget::app(),
        EventTarget::window("w"), EventTarget::webview("v"), EventTarget::webview_window("m")}) {
    // Writes each kind to JSON and reads it back, so the writer and the reader have to agree on
    // the kind names and on which kinds carry a label.
    auto back = event_target_from_json(to_json(t));
    ASSERT_TRUE(back.ok()) << to_json(t).dump();
    EXPECT_EQ(*back, t);
  }
  EXPECT_EQ(to_json(EventTarget::any()), Json::parse(R"({"kind":"Any"})"));

  // A missing field, a field of the wrong type and an unknown kind each give their own message,
  // and the offending value is quoted: a label of 7 yields "integer `7`". The last input is a bare
  // string instead of an object.
  const std::map<std::string, std::string> errors = {
      {R"({"kind":"Planet"})",
       "unknown variant `Planet`, expected one of `Any`, `AnyLabel`, `App`, `Window`, "
       "`Webview`, `WebviewWindow`"},
      {R"({"kind":"Window"})", "missing field `label`"},
      {R"({"kind":"Window","label":7})", "invalid type: integer `7`, expected a string"},
      {R"({"label":"main"})", "missing field `kind`"},
      {R"("main")", "invalid type: string \"main\", expected internally tagged enum"},
  };
  for (const auto& [text, message] : errors) {
    auto parsed = event_target_from_json(Json::parse(text));
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error().message, message) << text;
  }
}

TEST(EventIds, OneGrowingCounterForNativeAndPageListeners) {
  PageLoads pages;
  // Two hubs on the same page loads, to show that the counter belongs to neither of them.
  EventHub a{pages}, b{pages};
  auto webview = std::make_shared<RecordingWebview>("main");
  EventId first = *a.listen("x", EventTarget::any(), [](const NativeEvent&) {});
  EventId page = EventHub::next_event_id();
  add_listener(pages, webview, "x", page, EventTarget::any(), 1);
  EventId second = *b.listen("x", EventTarget::any(), [](const NativeEvent&) {});
  // Frees the lowest id before asking for another, which is when an allocator that reuses ids
  // would hand it out. Reuse would let a late unlisten for the old listener remove a new one.
  a.unlisten(first);
  EventId third = *a.listen("x", EventTarget::any(), [](const NativeEvent&) {});
  EXPECT_LT(first, page);
  EXPECT_LT(page, second);
  EXPECT_LT(second, third);  // a freed id is not handed out again
}

// One web view with a listener for each kind of target; each emission reports which ran.
TEST(EventFilters, EachTargetReachesItsListeners) {
  PageLoads pages;
  EventHub hub{pages};
  auto webview = std::make_shared<RecordingWebview>("main");
  const std::map<std::string, EventTarget> listeners = {
      {"any", EventTarget::any()},
      {"anylabel-main", EventTarget::any_label("main")},
      {"anylabel-other", EventTarget::any_label("other")},
      {"app", EventTarget::app()},
      {"window-main", EventTarget::window("main")},
      {"window-other", EventTarget::window("other")},
      {"webview-main", EventTarget::webview("main")},
      {"webviewwindow-main", EventTarget::webview_window("main")},
  };
  // Maps ids back to listener names, so that a mismatch is reported in readable form.
  std::map<EventId, std::string> names;
  for (const auto& [name, target] : listeners) {
    EventId id = EventHub::next_event_id();
    names[id] = name;
    add_listener(pages, webview, "ev", id, target, 100 + id);
  }

  using Set = std::set<std::string>;
  const Set all = {"any",         "anylabel-main", "anylabel-other", "app",
                   "window-main", "window-other",  "webview-main",   "webviewwindow-main"};
  // A label listener hears what is sent to its label under any labelled kind; App has no label.
  const std::vector<std::pair<std::optional<EventTarget>, Set>> cases = {
      {std::nullopt, all},
      {EventTarget::any(), all},
      {EventTarget::any_label("main"),
       {"any", "anylabel-main", "window-main", "webview-main", "webviewwindow-main"}},
      {EventTarget::any_label("other"), {"any", "anylabel-other", "window-other"}},
      {EventTarget::any_label(""), {"any"}},
      {EventTarget::app(), {"any", "app"}},
      {EventTarget::window("main"), {"any", "anylabel-main", "window-main"}},
      {EventTarget::window("nobody"), {"any"}},
      {EventTarget::webview("main"), {"any", "anylabel-main", "webview-main"}},
      {EventTarget::webview_window("main"), {"any", "anylabel-main", "webviewwindow-main"}},
  };
  // A case without a target uses `emit`, the others `emit_to`. For example, window `main` reaches
  // `any`, `anylabel-main` and `window-main`, but not `webview-main`: the same label under another
  // specific kind does not match.
  for (const auto& [target, expected] : cases) {
    webview->clear();
    auto sent = target ? hub.emit_to(*target, "ev", Json("p")) : hub.emit("ev", Json("p"));
    ASSERT_TRUE(sent.ok());
    // However many listeners match, the view gets a single script that lists all their ids.
    ASSERT_EQ(webview->scripts().size(), 1u);
    Set got;
    // `at` throws for an id this test did not register, so a stray id cannot go unnoticed.
    for (EventId id : delivered_ids(webview->scripts()[0])) got.insert(names.at(id));
    EXPECT_EQ(got, expected) << (target ? to_json(*target).dump() : "emit");
  }
}

// The event name decides whether a web view gets a script, and the target decides only which ids
// are listed in it. `main` gets both ids, `other` gets a script with no ids, and `quiet` listens
// to another name and gets nothing.
TEST(EventEmit, DeliversOnlyToWebviewsListeningToTheNameEvenWithAnEmptyList) {
  PageLoads pages;
  EventHub hub{pages};
  auto main = std::make_shared<RecordingWebview>("main");
  auto other = std::make_shared<RecordingWebview>("other", "other");
  auto quiet = std::make_shared<RecordingWebview>("quiet", "quiet");
  EventId a = EventHub::next_event_id(), b = EventHub::next_event_id();
  add_listener(pages, main, "tick", a, EventTarget::any(), 7);
  add_listener(pages, main, "tick", b, EventTarget::any(), 8);
  add_listener(pages, other, "tick", EventHub::next_event_id(), EventTarget::window("other"), 9);
  add_listener(pages, quiet, "tock", EventHub::next_event_id(), EventTarget::any(), 10);

  ASSERT_TRUE(hub.emit_to(EventTarget::window("main"), "tick", Json{{"n", 1}}).ok());
  ASSERT_EQ(main->scripts().size(), 1u);
  // The ids appear in the order in which the listeners were added.
  EXPECT_EQ(delivered_ids(main->scripts()[0]), (std::vector<EventId>{a, b}));
  EXPECT_NE(main->scripts()[0].find("\ntick\n{\"n\":1}"), std::string::npos);
  ASSERT_EQ(other->scripts().size(), 1u);  // listens to "tick", none of its listeners match
  // With no ids the text starts `E` and then a newline, so the parser finds the end at position 1,
  // where it starts, and returns an empty list.
  EXPECT_TRUE(delivered_ids(other->scripts()[0]).empty());
  EXPECT_TRUE(quiet->scripts().empty());
}

TEST(EventEmit, AFailingWebviewIsReportedWhileOthersAndNativeListenersStillGetTheEvent) {
  PageLoads pages;
  EventHub hub{pages};
  auto broken = std::make_shared<RecordingWebview>("broken", "broken");
  auto fine = std::make_shared<RecordingWebview>("fine", "fine");
  add_listener(pages, broken, "heartbeat", EventHub::next_event_id(), EventTarget::any(), 1);
  add_listener(pages, fine, "heartbeat", EventHub::next_event_id(), EventTarget::any(), 2);
  // The listener stays registered; only the view stops being alive. The emission must report this
  // and still go on to the remaining listeners.
  broken->failing = true;
  std::vector<std::string> native_payloads;
  (void)hub.listen("heartbeat", EventTarget::app(),
                   [&](const NativeEvent& e) { native_payloads.emplace_back(e.payload); });

  auto sent = hub.emit("heartbeat", Json("ping"));
  ASSERT_FALSE(sent.ok());
  // The error names the label of the view that failed, so a caller can tell which one it was.
  EXPECT_NE(sent.error().message.find("broken"), std::string::npos);
  EXPECT_EQ(fine->scripts().size(), 1u);
  // A native listener receives the payload as JSON text, so the string arrives with its quotes.
  EXPECT_EQ(native_payloads, std::vector<std::string>{"\"ping\""});

  // The failed delivery did not remove the listener or mark the view for good: once it is alive,
  // the same emission succeeds.
  broken->failing = false;
  EXPECT_TRUE(hub.emit("heartbeat", Json("ping")).ok());
}

TEST(EventEmit, NativeListenersMatchNameAndTargetAndStopAfterUnlisten) {
  PageLoads pages;
  EventHub hub{pages};
  std::vector<std::pair<std::string, EventId>> calls;
  auto record = [&](std::string who) {
    // `who` is captured by value because the parameter is gone once `record` returns, while
    // `calls` is captured by reference so that all listeners add to one log.
    return [&calls, who](const NativeEvent& e) { calls.emplace_back(who, e.id); };
  };
  EventId app = *hub.listen("ev", EventTarget::app(), record("app"));
  EventId win = *hub.listen("ev", EventTarget::window("main"), record("win"));
  (void)hub.listen("other", EventTarget::any(), record("other"));

  ASSERT_TRUE(hub.emit_to(EventTarget::app(), "ev", nullptr).ok());
  ASSERT_TRUE(hub.emit("ev", nullptr).ok());
  hub.unlisten(app);
  ASSERT_TRUE(hub.emit("ev", nullptr).ok());
  // The emission to App runs `app`; the first plain emit runs `app` and then `win`; after `app` is
  // removed, the second runs `win` alone. The listener for the name `other` never runs.
  const std::vector<std::pair<std::string, EventId>> expected = {
      {"app", app}, {"app", app}, {"win", win}, {"win", win}};
  EXPECT_EQ(calls, expected);
}

TEST(EventEmit, AGoneWebviewIsSkippedWithoutError) {
  PageLoads pages;
  EventHub hub{pages};
  auto webview = std::make_shared<RecordingWebview>("main");
  add_listener(pages, webview, "ev", EventHub::next_event_id(), EventTarget::any(), 1);
  // Gives up the test's own reference to the view. This differs from `failing`, where the view
  // still exists but is not alive: that counts as an error, while a view that is gone does not.
  webview.reset();
  EXPECT_TRUE(hub.emit("ev", nullptr).ok());
  EXPECT_FALSE(hub.has_page_listener(names::kEventCloseRequested, window_targets("main")));
}

TEST(EventEmit, RemovedPageListenerIsNoLongerSelected) {
  PageLoads pages;
  EventHub hub{pages};
  auto webview = std::make_shared<RecordingWebview>("main");
  EventId a = EventHub::next_event_id(), b = EventHub::next_event_id();
  add_listener(pages, webview, "ev", a, EventTarget::any(), 1);
  add_listener(pages, webview, "ev", b, EventTarget::any(), 2);
  remove_listener(pages, *webview, "ev", a);
  remove_listener(pages, *webview, "ev", a);  // twice: no effect
  ASSERT_TRUE(hub.emit("ev", nullptr).ok());
  EXPECT_EQ(delivered_ids(webview->scripts().back()), std::vector<EventId>{b});
  remove_listener(pages, *webview, "ev", b);
  webview->clear();
  ASSERT_TRUE(hub.emit("ev", nullptr).ok());
  // With its last listener for the name removed, the view gets no script at all, unlike a view
  // whose listeners merely do not match the target.
  EXPECT_TRUE(webview->scripts().empty());
}

// Receiving the close event is not the same as subscribing to it: a listener for any target would
// be sent the event, yet does not count here. Only a window or webview-window target with the
// window's own label does.
TEST(CloseRequest, SubscribedOnlyByAWindowOrWebviewWindowListenerWithTheLabel) {
  const std::vector<std::pair<EventTarget, bool>> cases = {
      {EventTarget::window("main"), true},     {EventTarget::webview_window("main"), true},
      {EventTarget::window("other"), false},   {EventTarget::any(), false},
      {EventTarget::any_label("main"), false}, {EventTarget::webview("main"), false},
  };
  for (const auto& [target, subscribed] : cases) {
    PageLoads pages;
    EventHub hub{pages};
    auto webview = std::make_shared<RecordingWebview>("main");
    EventId id = EventHub::next_event_id();
    add_listener(pages, webview, "native://close-requested", id, target, 1);
    // This listener has the right target but another event name, and it stays in place after the
    // close listener is removed. The last check therefore also shows that the name has to match.
    add_listener(pages, webview, "native://resize", EventHub::next_event_id(),
                 EventTarget::window("main"), 2);
    EXPECT_EQ(hub.has_page_listener(names::kEventCloseRequested, window_targets("main")),
              subscribed)
        << to_json(target).dump();
    remove_listener(pages, *webview, "native://close-requested", id);
    EXPECT_FALSE(hub.has_page_listener(names::kEventCloseRequested, window_targets("main")));
  }
}

TEST(PageCommit, TheWebviewsPageListenersAndItsCloseSubscriptionGoWithItsPage) {
  PageLoads pages;
  EventHub hub{pages};
  auto webview = std::make_shared<RecordingWebview>("main");
  // Has its own label but the default window `main`, so both views share a window and the cleanup
  // has to go by web view, not by window.
  auto other = std::make_shared<RecordingWebview>("other");
  for (int i = 0; i < 1000; ++i) {
    add_listener(pages, webview, "heartbeat", EventHub::next_event_id(), EventTarget::any(), 1);
  }
  add_listener(pages, webview, "native://close-requested", EventHub::next_event_id(),
               EventTarget::window("main"), 2);
  add_listener(pages, other, "heartbeat", EventHub::next_event_id(), EventTarget::any(), 3);
  // Confirms that the subscription exists first; otherwise the check after the commit would prove
  // nothing.
  ASSERT_TRUE(hub.has_page_listener(names::kEventCloseRequested, window_targets("main")));

  // A new document replaces the page load, and its listeners go with it in one step. No unlisten
  // is sent for any of them.
  pages.committed(webview);
  EXPECT_FALSE(hub.has_page_listener(names::kEventCloseRequested, window_targets("main")));
  // The emission itself still succeeds, since a view whose new page has no listeners is not a
  // failure.
  ASSERT_TRUE(hub.emit("heartbeat", "ping").ok());
  EXPECT_TRUE(webview->scripts().empty());
  EXPECT_EQ(other->scripts().size(), 1u);  // another web view keeps its listeners
}

TEST(EventEmit, ConcurrentEmittersAndSubscribersKeepEveryDelivery) {
  PageLoads pages;
  EventHub hub{pages};
  auto webview = std::make_shared<RecordingWebview>("main");
  add_listener(pages, webview, "ev", EventHub::next_event_id(), EventTarget::any(), 1);
  std::vector<std::thread> threads;
  // Each thread emits and also adds and removes a native listener, so the hub's listener list
  // changes while other threads are delivering. The single page listener is there from the start
  // and matches each emission, which gives one script per emit: 4 threads times 200 rounds is 800.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(hub.emit("ev", Json(i)).ok());
        EventId id = *hub.listen("ev", EventTarget::any(), [](const NativeEvent&) {});
        hub.unlisten(id);
      }
    });
  }
  // The threads use the hub and the view by reference, so they must finish before the count is
  // read and before those locals are destroyed.
  for (auto& t : threads) t.join();
  EXPECT_EQ(webview->scripts().size(), 800u);
}

}  // namespace
}  // namespace lumex::bridge
