// The page side of events and channels, run in a real JavaScript engine: the scripts the native
// side generates (listen, delivery, channel messages, fetch, end marker) meet the injected page
// scripts (event delivery, event internals, the core API's Channel) the way they do in a page.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <memory>
#include <string>

#include "bridge/events/channel.h"
#include "bridge/events/event_scripts.h"
#include "bridge/families/channel_data_family.h"
#include "events_fakes.h"

// The engine keeps a few allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libjavascriptcoregtk-4.1.so\n";
}

namespace lumex::embedded {
extern const std::string_view js_event_delivery;
extern const std::string_view js_event_internals;
extern const std::string_view js_global_api_core;
}  // namespace lumex::embedded

namespace lumex::bridge {
namespace {

// A stand-in for the bridge object's callback functions, and an `invoke` whose calls the test
// answers itself.
constexpr std::string_view kPrelude = R"JS(
var window = globalThis;
var console = { errors: [], warnings: [],
  error(m) { this.errors.push(String(m)); }, warn(m) { this.warnings.push(String(m)); } };
var invoked = [];
window.__LUMEX_INTERNALS__ = (function () {
  const callbacks = new Map();
  let next = 1000;
  return {
    callbacks,
    transformCallback(fn, once) {
      const id = next++;
      callbacks.set(id, (data) => { if (once) callbacks.delete(id); return fn && fn(data); });
      return id;
    },
    unregisterCallback(id) { callbacks.delete(id); },
    runCallback(id, data) {
      const fn = callbacks.get(id);
      if (fn) fn(data); else console.warn('no callback ' + id);
    },
    invoke(cmd, payload, options) {
      return new Promise((resolve, reject) => invoked.push({ cmd, payload, options, resolve, reject }));
    },
  };
})();
)JS";

// One engine for the whole run, never torn down: its teardown calls back into library code that
// this sanitised binary also defines, which the sanitiser then misreports.
JSCVirtualMachine* engine() {
  static JSCVirtualMachine* vm = jsc_virtual_machine_new();
  return vm;
}

class Page : public WebviewPort {
 public:
  explicit Page(bool with_scripts = true)
      : context_(jsc_context_new_with_virtual_machine(engine())) {
    run(kPrelude);
    if (with_scripts) {
      run(embedded::js_event_delivery);
      run("(function () { " + std::string(embedded::js_event_internals) + " })();");
      run(embedded::js_global_api_core);
    }
  }
  ~Page() override { g_object_unref(context_); }

  // Runs a script; a thrown exception fails the test.
  std::string run(std::string_view script) {
    JSCValue* value =
        jsc_context_evaluate(context_, script.data(), static_cast<gssize>(script.size()));
    if (JSCException* e = jsc_context_get_exception(context_)) {
      ADD_FAILURE() << jsc_exception_report(e) << "\nin: " << script.substr(0, 300);
      jsc_context_clear_exception(context_);
    }
    char* text = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
    std::string out = text ? text : "undefined";
    g_free(text);
    g_object_unref(value);
    return out;
  }
  Json json(std::string_view expression) { return Json::parse(run(expression)); }

  std::string label() const override { return "main"; }
  std::string window_label() const override { return "main"; }
  std::string url() const override { return "http://127.0.0.1/"; }
  bool evaluate(std::string script) override {
    run(script);
    return true;
  }
  std::shared_ptr<WindowPort> window() const override { return nullptr; }

 private:
  JSCContext* context_;
};

TEST(PageEvents, DeliveryCallsListedListenersInListOrderAndUnregisterRemovesThem) {
  Page page;
  page.run(R"JS(
    var calls = [];
    var h1 = window.__LUMEX_INTERNALS__.transformCallback((e) => calls.push(['one', e.event, e.payload, e.id]));
    var h2 = window.__LUMEX_INTERNALS__.transformCallback((e) => calls.push(['two', e.event, e.payload, e.id]));
  )JS");
  const auto h1 = page.json("h1").get<std::uint32_t>();
  const auto h2 = page.json("h2").get<std::uint32_t>();
  page.run(listen_script("a/b:c-d", 10, EventTarget::window("main"), h1));
  page.run(listen_script("a/b:c-d", 11, EventTarget::any(), h2));
  EXPECT_EQ(page.json("window.__internal_unstable_listeners_object_id__['a/b:c-d'][10]"),
            Json::parse(R"({"target":{"kind":"Window","label":"main"},"handlerId":)" +
                        std::to_string(h1) + "}"));

  page.run(delivery_script("a/b:c-d", R"({"k":[1,"x"]})", {11, 99, 10}));
  EXPECT_EQ(page.json("calls"), Json::parse(R"([["two","a/b:c-d",{"k":[1,"x"]},11],
                                                ["one","a/b:c-d",{"k":[1,"x"]},10]])"));

  page.run(
      "calls = []; window.__LUMEX_EVENT_PLUGIN_INTERNALS__.unregisterListener('a/b:c-d', 10);"
      "window.__LUMEX_EVENT_PLUGIN_INTERNALS__.unregisterListener('a/b:c-d', 10);"
      "window.__LUMEX_EVENT_PLUGIN_INTERNALS__.unregisterListener('nothing', 1);");
  page.run(delivery_script("a/b:c-d", "null", {10, 11}));
  EXPECT_EQ(page.json("calls"), Json::parse(R"([["two","a/b:c-d",null,11]])"));
  EXPECT_EQ(page.json("window.__LUMEX_INTERNALS__.callbacks.has(h1)"), false);
  EXPECT_EQ(page.json("console.warnings.length"), 0);
}

TEST(PageEvents, NamesOfObjectMembersStayInsideTheRegistry) {
  Page page;
  page.run(
      "var got = []; var h = window.__LUMEX_INTERNALS__.transformCallback((e) => got.push(e.id));");
  const auto h = page.json("h").get<std::uint32_t>();
  page.run(listen_script("__proto__", 5, EventTarget::any(), h));
  page.run(listen_script("constructor", 6, EventTarget::any(), h));
  page.run(delivery_script("__proto__", "1", {5}));
  page.run(delivery_script("constructor", "1", {6}));
  page.run(delivery_script("toString", "1", {5, 6}));  // no listeners of that name
  EXPECT_EQ(page.json("got"), Json::parse("[5,6]"));
  EXPECT_EQ(page.json("({})[5] === undefined && Object.prototype[6] === undefined"), true);
}

TEST(PageEvents, APageWithoutTheDeliveryFunctionIgnoresDeliveries) {
  Page bare(/*with_scripts=*/false);
  bare.run(delivery_script("heartbeat", "\"ping\"", {1, 2}));
  EXPECT_EQ(bare.json("console.warnings.length + console.errors.length"), 0);
}

// The extra headers of the page's pending call `call` (an expression such as "invoked[0]").
Headers headers_of(Page& page, const std::string& call) {
  const Json given = page.json(call + ".options.headers");
  Headers headers;
  for (const auto& [name, value] : given.items())
    headers.emplace_back(name, value.get<std::string>());
  return headers;
}

// Answers the page's pending fetch calls through the real fetch command, as calls of `page`.
void answer_fetches(const std::shared_ptr<Page>& shared) {
  Page& page = *shared;
  testing::EventsHost host;
  auto family = make_channel_data_family();
  const int pending = page.json("invoked.length").get<int>();
  for (int i = 0; i < pending; ++i) {
    const std::string call = "invoked[" + std::to_string(i) + "]";
    EXPECT_EQ(page.json(call + ".cmd"), Json(std::string(kChannelFetchKey)));
    Reply reply =
        testing::run_command(*family, host, "fetch", nullptr, shared, headers_of(page, call));
    ASSERT_FALSE(reply.is_error) << testing::value_of(reply);
    page.run(call + ".resolve(" + testing::value_of(reply).dump() + ");");
  }
  page.run("invoked = [];");
}

TEST(PageChannel, NativeMessagesArriveInIndexOrderWhenAFetchedOneComesLate) {
  auto page = std::make_shared<Page>();
  page->run("var got = []; var ch = new window.__LUMEX__.core.Channel((m) => got.push(m));");
  const auto id = parse_channel_value(page->json("JSON.parse(JSON.stringify(ch))"));
  ASSERT_TRUE(id.has_value());
  {
    auto channel = Channel::from_arg(page->json("JSON.parse(JSON.stringify(ch))"), page);
    ASSERT_TRUE(channel.ok());
    const std::string large(8190, 'L');  // 8192 bytes as JSON: fetched
    ASSERT_TRUE(channel->send_json(Json("a")).ok());
    ASSERT_TRUE(channel->send_json(Json(large)).ok());
    ASSERT_TRUE(channel->send_json(Json{{"c", 3}}).ok());
  }  // dropped: the end marker (index 3) arrives before the fetched message
  EXPECT_EQ(page->json("got"), Json::parse(R"(["a"])"));
  EXPECT_EQ(page->json("window.__LUMEX_INTERNALS__.callbacks.has(ch.id)"), true);

  answer_fetches(page);
  EXPECT_EQ(page->json("got.length"), 3);
  EXPECT_EQ(page->json("got[1].length"), 8190);
  EXPECT_EQ(page->json("got[2]"), Json::parse(R"({"c":3})"));
  EXPECT_EQ(page->json("window.__LUMEX_INTERNALS__.callbacks.has(ch.id)"), false);
}

TEST(PageChannel, BytesArriveAsArrayBuffersInlineAndFetched) {
  auto page = std::make_shared<Page>();
  page->run("var got = []; var ch = new window.__LUMEX__.core.Channel((m) => got.push(m));");
  Channel channel(page, page->json("ch.id").get<std::uint32_t>());
  Bytes small(1023);
  for (std::size_t i = 0; i < small.size(); ++i) small[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(channel.send_bytes(small).ok());
  ASSERT_TRUE(channel.send_bytes(Bytes(1024, 9)).ok());
  EXPECT_EQ(page->json("[got.length, got[0] instanceof ArrayBuffer, got[0].byteLength,"
                       " new Uint8Array(got[0])[1022], invoked.length]"),
            Json::parse("[1, true, 1023, 254, 1]"));
  // The page's bridge hands raw-byte answers over as an ArrayBuffer.
  testing::EventsHost host;
  auto family = make_channel_data_family();
  Reply reply =
      testing::run_command(*family, host, "fetch", nullptr, page, headers_of(*page, "invoked[0]"));
  ASSERT_EQ(std::get<Bytes>(reply.value), Bytes(1024, 9));
  page->run("invoked[0].resolve(new Uint8Array(1024).fill(9).buffer);");
  EXPECT_EQ(page->json("[got.length, got[1].byteLength]"), Json::parse("[2, 1024]"));
}

TEST(PageChannel, AFailedFetchIsLoggedAndSkippedSoLaterMessagesFlow) {
  auto page = std::make_shared<Page>();
  page->run("var got = []; var ch = new window.__LUMEX__.core.Channel((m) => got.push(m));");
  {
    Channel channel(page, page->json("ch.id").get<std::uint32_t>());
    ASSERT_TRUE(channel.send_json(Json(std::string(9000, 'x'))).ok());
    ASSERT_TRUE(channel.send_json(Json("after")).ok());
  }
  page->run("invoked[0].reject('data not found');");
  EXPECT_EQ(page->json("got"), Json::parse(R"(["after"])"));
  EXPECT_EQ(page->json("console.errors"), Json::parse(R"(["data not found"])"));
  EXPECT_EQ(page->json("window.__LUMEX_INTERNALS__.callbacks.has(ch.id)"), false);
}

TEST(PageChannel, AnUnusedChannelEndsAtOnce) {
  auto page = std::make_shared<Page>();
  page->run("var ch = new window.__LUMEX__.core.Channel(() => {});");
  { Channel channel(page, page->json("ch.id").get<std::uint32_t>()); }
  EXPECT_EQ(page->json("window.__LUMEX_INTERNALS__.callbacks.has(ch.id)"), false);
}

}  // namespace
}  // namespace lumex::bridge
