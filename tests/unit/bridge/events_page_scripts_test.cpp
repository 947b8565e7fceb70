// The page side of deliveries, run in a real JavaScript engine: a document of two script worlds
// (two contexts), the bridge world's script with its token check in one and the page's injected
// scripts in the other, joined by a stand-in for the DOM events between them. What the native
// side sends (listen records, events, channel messages, fetches, end markers) meets the real
// page scripts the way it does in a page, and a delivery addressed to another document is
// dropped before the page sees it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bridge/delivery.h"
#include "bridge/events/channel.h"
#include "bridge/events/event_hub.h"
#include "bridge/families/channel_data_family.h"
#include "bridge/page_scripts.h"
#include "bridge/transport.h"
#include "events_fakes.h"
#include "script_engine.h"

// The engine keeps a few allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libjavascriptcoregtk-4.1.so\n";
}

namespace lumex::bridge {
namespace {

constexpr std::string_view kInvokeKey = "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK";

// What both worlds of a document have: a window whose DOM events go to the other world through
// `__forward(type, text, clone)`, and `__fire` for the events that come from it. A detail that is
// not a text crosses as a structured clone would: its buffers and views copied.
constexpr std::string_view kWorldPrelude = R"JS(
var window = globalThis;
var location = { href: 'http://127.0.0.1:47801/' };
var console = { errors: [], warnings: [],
  error(m) { this.errors.push(String(m)); }, warn(m) { this.warnings.push(String(m)); } };
var __listeners = {};
window.addEventListener = (type, fn) => { (__listeners[type] = __listeners[type] || []).push(fn); };
function __fire(type, detail) {
  for (const fn of (__listeners[type] || []).slice()) fn({ type, detail });
}
class EventTarget {}
EventTarget.prototype.dispatchEvent = function (event) {
  const detail = event.detail;
  if (typeof detail === 'string') {
    __forward(event.type, detail, '');
  } else {
    __forward(event.type, '', JSON.stringify(detail, (key, value) =>
      value instanceof ArrayBuffer ? { buffer: Array.from(new Uint8Array(value)) }
        : ArrayBuffer.isView(value) ? { view: Array.from(value) } : value));
  }
  return true;
};
function __unclone(text) {
  return JSON.parse(text, (key, value) =>
    value && value.buffer ? new Uint8Array(value.buffer).buffer
      : value && value.view ? new Uint8Array(value.view) : value);
}
window.dispatchEvent = (event) => EventTarget.prototype.dispatchEvent.call(window, event);
class CustomEvent {
  constructor(type, init) { this.type = type; this.detail = init ? init.detail : null; }
  initCustomEvent(type, bubbles, cancelable, detail) { this.type = type; this.detail = detail; }
}
window.EventTarget = EventTarget;
window.CustomEvent = CustomEvent;
// No bridge scheme here: calls take the message channel, as in a page whose policy blocks it.
window.Headers = class Headers { constructor() {} set() {} delete() {} };
window.fetch = () => Promise.reject(new TypeError('blocked'));
window.crypto = { getRandomValues(a) {
  for (let i = 0; i < a.length; ++i) a[i] = Math.floor(Math.random() * 256);
  return a;
} };
)JS";

// The bridge world's message channel: records what it posts; the test answers.
constexpr std::string_view kBridgePrelude = R"JS(
var posted = [];
window.webkit = { messageHandlers: { lumex: { postMessage(text) {
  return new Promise((resolve, reject) => posted.push({ text, resolve, reject }));
} } } };
)JS";

// One document: the page's world and the bridge's world, as a web view that shows it.
class Page : public backend::WebviewPort {
 public:
  Page() {
    join(page_.get(), bridge_.get());
    join(bridge_.get(), page_.get());
    bridge_.run(kBridgePrelude);
    bridge_.run(bridge_world_script(kInvokeKey));
    PageScriptSettings settings;
    settings.window_label = "main";
    settings.webview_label = "main";
    settings.global_api_scripts = {global_api_scripts().front()};
    const auto scripts = page_scripts(settings);
    // Bootstrap, transport, metadata, initialisation, path constants, event internals; then the
    // core API (the drag-region and print scripts need a document this stand-in does not have).
    for (std::size_t i = 0; i < 6; ++i) run(scripts[i]);
    run(scripts.back());
    // The document's first message names its token.
    const std::string hello = Json::parse(bridge_.run("posted[0].text")).get<std::string>();
    token_ = hello.substr(kInvokeKey.size(), kPageTokenLength);
    bridge_.run("posted = [];");
  }

  std::string run(std::string_view script) { return page_.run(script); }
  Json json(std::string_view expression) { return Json::parse(run(expression)); }
  const std::string& token() const { return token_; }
  // The calls the bridge world posted (message texts) and not yet answered.
  std::vector<std::string> posted() {
    return Json::parse(bridge_.run("posted.map((p) => p.text)")).get<std::vector<std::string>>();
  }

  std::string label() const override { return "main"; }
  std::string window_label() const override { return "main"; }
  std::string url() const override { return "http://127.0.0.1:47801/"; }
  void run_in_bridge_world(const std::string& script) override { bridge_.run(script); }
  std::string run_bridge(std::string_view script) { return bridge_.run(script); }
  std::shared_ptr<backend::WindowPort> window() const override { return nullptr; }

 private:
  static void forward(const char* type, const char* detail, const char* clone, gpointer to) {
    const std::string text = to_json_text(Json(detail ? detail : ""));
    const std::string script =
        "__fire(" + to_json_text(Json(type ? type : "")) + ", " +
        (clone != nullptr && *clone != '\0' ? "__unclone(" + to_json_text(Json(clone)) + ")"
                                            : text) +
        ");";
    run_script(static_cast<JSCContext*>(to), script);
  }
  // Events that `from` dispatches reach the listeners of `to`.
  static void join(JSCContext* from, JSCContext* to) {
    JSCValue* fn =
        jsc_value_new_function(from, "__forward", G_CALLBACK(forward), to, nullptr, G_TYPE_NONE, 3,
                               G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    jsc_context_set_value(from, "__forward", fn);
    g_object_unref(fn);
    run_script(from, kWorldPrelude);
  }

  ScriptContext page_;
  ScriptContext bridge_;
  std::string token_;
};

// A page shown in a web view, and its page load (named by the document's own token).
struct Shown {
  std::shared_ptr<Page> page = std::make_shared<Page>();
  PageLoads pages;
  std::shared_ptr<PageLoad> load = testing::open_page(pages, page, page->token());
};

TEST(PageEvents, DeliveryCallsListedListenersInListOrderAndUnregisterRemovesThem) {
  Shown shown;
  Page& page = *shown.page;
  page.run(R"JS(
    var calls = [];
    var h1 = window.__LUMEX_INTERNALS__.transformCallback((e) => calls.push(['one', e.event, e.payload, e.id]));
    var h2 = window.__LUMEX_INTERNALS__.transformCallback((e) => calls.push(['two', e.event, e.payload, e.id]));
  )JS");
  const auto h1 = page.json("h1").get<std::uint32_t>();
  const auto h2 = page.json("h2").get<std::uint32_t>();
  ASSERT_TRUE(shown.load->deliver(listen_delivery("a/b:c-d", 10, EventTarget::window("main"), h1)));
  ASSERT_TRUE(shown.load->deliver(listen_delivery("a/b:c-d", 11, EventTarget::any(), h2)));
  EXPECT_EQ(page.json("window.__internal_unstable_listeners_object_id__['a/b:c-d'][10]"),
            Json::parse(R"({"target":{"kind":"Window","label":"main"},"handlerId":)" +
                        std::to_string(h1) + "}"));

  shown.load->deliver(event_delivery("a/b:c-d", R"({"k":[1,"x"]})", {11, 99, 10}));
  EXPECT_EQ(page.json("calls"), Json::parse(R"([["two","a/b:c-d",{"k":[1,"x"]},11],
                                                ["one","a/b:c-d",{"k":[1,"x"]},10]])"));

  page.run(
      "calls = []; window.__LUMEX_EVENT_PLUGIN_INTERNALS__.unregisterListener('a/b:c-d', 10);"
      "window.__LUMEX_EVENT_PLUGIN_INTERNALS__.unregisterListener('a/b:c-d', 10);"
      "window.__LUMEX_EVENT_PLUGIN_INTERNALS__.unregisterListener('nothing', 1);");
  shown.load->deliver(event_delivery("a/b:c-d", "null", {10, 11}));
  EXPECT_EQ(page.json("calls"), Json::parse(R"([["two","a/b:c-d",null,11]])"));
  EXPECT_EQ(page.json("window.__LUMEX_INTERNALS__.callbacks.has(h1)"), false);
  EXPECT_EQ(page.json("console.warnings.length"), 0);
}

TEST(PageEvents, NamesOfObjectMembersStayInsideTheRegistry) {
  Shown shown;
  Page& page = *shown.page;
  page.run(
      "var got = []; var h = window.__LUMEX_INTERNALS__.transformCallback((e) => got.push(e.id));");
  const auto h = page.json("h").get<std::uint32_t>();
  shown.load->deliver(listen_delivery("__proto__", 5, EventTarget::any(), h));
  shown.load->deliver(listen_delivery("constructor", 6, EventTarget::any(), h));
  shown.load->deliver(event_delivery("__proto__", "1", {5}));
  shown.load->deliver(event_delivery("constructor", "1", {6}));
  shown.load->deliver(event_delivery("toString", "1", {5, 6}));  // no listeners of that name
  EXPECT_EQ(page.json("got"), Json::parse("[5,6]"));
  EXPECT_EQ(page.json("({})[5] === undefined && Object.prototype[6] === undefined"), true);
}

// The next document in the same web view, with its own token, set up to catch anything: a
// registry of its own, hooks on the built-ins a delivery would touch, and a listener on every
// event name the bridge uses.
TEST(PageEvents, DeliveriesForAnotherDocumentNeverReachIt) {
  Shown shown;
  Page& mine = *shown.page;
  mine.run(
      "var got = []; var h = window.__LUMEX_INTERNALS__.transformCallback((e) => "
      "got.push(e.payload));");
  const auto h = mine.json("h").get<std::uint32_t>();
  ASSERT_TRUE(shown.load->deliver(listen_delivery("secret", 1, EventTarget::any(), h)));

  Page foreign;
  foreign.run(R"JS(
    var caught = [];
    window.__internal_unstable_listeners_object_id__ = new Proxy({}, {
      get(target, name) { caught.push(['registry', String(name)]); return undefined; } });
    const get = Map.prototype.get;
    Map.prototype.get = function (key) { caught.push(['map', key]); return get.call(this, key); };
    for (const name of Object.keys(__listeners)) {
      window.addEventListener(name, (e) => caught.push(['event', e.detail]));
    }
  )JS");
  const std::vector<std::string> deliveries = {
      event_delivery("secret", "\"the payload\"", {1}),
      event_delivery("heartbeat", "\"ping\"", {1}),
      channel_message_delivery(h, 0, "\"a menu item id\""),
      channel_fetch_delivery(h, 1, 7),
      channel_end_delivery(h, 2),
      listen_delivery("secret", 2, EventTarget::any(), h),
  };
  for (const std::string& text : deliveries) {
    // What the native side sends for `mine`, arriving after the web process showed `foreign`.
    foreign.run_in_bridge_world(bridge_delivery_script(mine.token(), text));
  }
  EXPECT_EQ(foreign.json("caught"), Json::array());
  EXPECT_TRUE(foreign.posted().empty());

  // The same texts reach their own document.
  mine.run_in_bridge_world(bridge_delivery_script(mine.token(), deliveries[0]));
  EXPECT_EQ(mine.json("got"), Json::parse(R"(["the payload"])"));
}

TEST(PageCallbacks, OnceCallbacksRunOnceAndOthersUntilUnregistered) {
  Shown shown;
  Page& page = *shown.page;
  page.run(R"JS(
    var b = window.__LUMEX_INTERNALS__, got = [];
    var once = b.transformCallback((v) => got.push(['once', v]), true);
    var many = b.transformCallback((v) => got.push(['many', v]));
    b.runCallback(once, 1); b.runCallback(once, 2);
    b.runCallback(many, 3); b.runCallback(many, 4);
    b.unregisterCallback(many); b.runCallback(many, 5);
  )JS");
  EXPECT_EQ(page.json("got"), Json::parse(R"([["once",1],["many",3],["many",4]])"));
  EXPECT_EQ(page.json("[b.callbacks.has(once), b.callbacks.has(many), console.warnings.length]"),
            Json::parse("[false, false, 2]"));
}

// Answers the fetch calls the page posted through the real fetch command of its page load.
void answer_fetches(Shown& shown) {
  testing::EventsHost host;
  auto family = make_channel_data_family();
  int index = 0;
  for (const std::string& text : shown.page->posted()) {
    const Json call = Json::parse(text.substr(text.find('\n') + 1));
    EXPECT_EQ(call["cmd"], Json(std::string(kChannelFetchKey)));
    Headers headers;
    for (const auto& pair : call["headers"]) headers.emplace_back(pair[0], pair[1]);
    Reply reply = testing::run_command(*family, host, "fetch", nullptr, shown.load, headers);
    const std::string settle = "posted[" + std::to_string(index++) + "].resolve(" +
                               to_json_text(Json(message_reply(reply))) + ");";
    shown.page->run_in_bridge_world(settle);
  }
  shown.page->run_in_bridge_world("posted = [];");
}

TEST(PageChannel, NativeMessagesArriveInIndexOrderWhenAFetchedOneComesLate) {
  Shown shown;
  Page& page = *shown.page;
  page.run("var got = []; var ch = new window.__LUMEX__.core.Channel((m) => got.push(m));");
  const auto id = parse_channel_value(page.json("JSON.parse(JSON.stringify(ch))"));
  ASSERT_TRUE(id.has_value());
  page.run_in_bridge_world("posted = [];");
  {
    auto channel = Channel::from_arg(page.json("JSON.parse(JSON.stringify(ch))"), shown.load);
    ASSERT_TRUE(channel.ok());
    const std::string large(8190, 'L');  // 8192 bytes as JSON: fetched
    ASSERT_TRUE(channel->send_json(Json("a")).ok());
    ASSERT_TRUE(channel->send_json(Json(large)).ok());
    ASSERT_TRUE(channel->send_json(Json{{"c", 3}}).ok());
  }  // dropped: the end marker (index 3) arrives before the fetched message
  EXPECT_EQ(page.json("got"), Json::parse(R"(["a"])"));
  EXPECT_EQ(page.json("window.__LUMEX_INTERNALS__.callbacks.has(ch.id)"), true);

  answer_fetches(shown);
  EXPECT_EQ(page.json("got.length"), 3);
  EXPECT_EQ(page.json("got[1].length"), 8190);
  EXPECT_EQ(page.json("got[2]"), Json::parse(R"({"c":3})"));
  EXPECT_EQ(page.json("window.__LUMEX_INTERNALS__.callbacks.has(ch.id)"), false);
}

TEST(PageChannel, BytesArriveAsArrayBuffersInlineAndFetched) {
  Shown shown;
  Page& page = *shown.page;
  page.run("var got = []; var ch = new window.__LUMEX__.core.Channel((m) => got.push(m));");
  page.run_in_bridge_world("posted = [];");
  Channel channel(shown.load, page.json("ch.id").get<std::uint32_t>());
  Bytes small(1023);
  for (std::size_t i = 0; i < small.size(); ++i) small[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(channel.send_bytes(small).ok());
  ASSERT_TRUE(channel.send_bytes(Bytes(1024, 9)).ok());
  EXPECT_EQ(page.json("[got.length, got[0] instanceof ArrayBuffer, got[0].byteLength,"
                      " new Uint8Array(got[0])[1022]]"),
            Json::parse("[1, true, 1023, 254]"));
  answer_fetches(shown);  // the page's bridge hands raw-byte answers over as an ArrayBuffer
  EXPECT_EQ(page.json("[got.length, got[1] instanceof ArrayBuffer, got[1].byteLength,"
                      " new Uint8Array(got[1])[1023]]"),
            Json::parse("[2, true, 1024, 9]"));
}

TEST(PageChannel, AFailedFetchIsLoggedAndSkippedSoLaterMessagesFlow) {
  Shown shown;
  Page& page = *shown.page;
  page.run("var got = []; var ch = new window.__LUMEX__.core.Channel((m) => got.push(m));");
  page.run_in_bridge_world("posted = [];");
  {
    Channel channel(shown.load, page.json("ch.id").get<std::uint32_t>());
    ASSERT_TRUE(channel.send_json(Json(std::string(9000, 'x'))).ok());
    ASSERT_TRUE(channel.send_json(Json("after")).ok());
  }
  page.run_in_bridge_world("posted[0].resolve(" +
                           to_json_text(Json(message_reply(Reply{true, Json("data not found")}))) +
                           ");");
  EXPECT_EQ(page.json("got"), Json::parse(R"(["after"])"));
  EXPECT_EQ(page.json("console.errors"), Json::parse(R"(["data not found"])"));
  EXPECT_EQ(page.json("window.__LUMEX_INTERNALS__.callbacks.has(ch.id)"), false);
}

TEST(PageChannel, AnUnusedChannelEndsAtOnce) {
  Shown shown;
  shown.page->run("var ch = new window.__LUMEX__.core.Channel(() => {});");
  { Channel channel(shown.load, shown.page->json("ch.id").get<std::uint32_t>()); }
  EXPECT_EQ(shown.page->json("window.__LUMEX_INTERNALS__.callbacks.has(ch.id)"), false);
}

}  // namespace
}  // namespace lumex::bridge
