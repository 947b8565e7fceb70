// The page's end of a call, run in a real JavaScript engine: the injected bootstrap, transport and
// core scripts turn `invoke` arguments into the call text the bridge world receives, and a
// payload that cannot be serialised fails the call with a text.
#include <gtest/gtest.h>

#include <string>

#include "base/json.h"
#include "bridge/errors.h"
#include "bridge/page_scripts.h"
#include "script_engine.h"

namespace lumex::bridge {
namespace {

// The few page built-ins the scripts use: dispatching the call event records its text.
constexpr std::string_view kPrelude = R"JS(
var window = globalThis;
var sent = [];
var console = { warn() {} };
var crypto = { getRandomValues(array) { for (let i = 0; i < array.length; ++i) array[i] = i + 1; return array; } };
var EventTarget = class { dispatchEvent(event) { sent.push(event.detail); return true; } };
var CustomEvent = class {
  constructor(type, init) { this.type = type; this.detail = init && init.detail; }
  initCustomEvent(type, bubbles, cancelable, detail) { this.type = type; this.detail = detail; }
};
var Headers = class {};
window.addEventListener = () => {};
var results = {};
)JS";

class Page : public ScriptContext {
 public:
  Page() {
    run(kPrelude);
    const auto scripts = page_scripts({.window_label = "main",
                                       .webview_label = "main",
                                       .freeze_object_prototype = false,
                                       .plugin_scripts = {},
                                       .global_api_scripts = {}});
    for (std::size_t i = 0; i < 4; ++i) run(scripts[i]);  // bootstrap to core
  }

  // The call text of one invoke with `payload` (a script expression): its kind letter, and the
  // JSON after the first line feed.
  std::pair<char, Json> sent_call(std::string_view payload) {
    run("sent = []; __LUMEX_INTERNALS__.invoke('cmd', " + std::string(payload) + ");");
    const std::string text = json("sent[0]").get<std::string>();
    return {text[0],
            Json::parse(text.substr(text.find('\n') + 1,
                                    text.find('\n', text.find('\n') + 1) - text.find('\n') - 1))};
  }
};

TEST(PageTransport, EveryArrayBufferViewInTheArgumentsTravelsAsItsBytes) {
  Page page;
  const auto [kind, call] = page.sent_call(
      "{ canvas: new Uint8ClampedArray([1, 255]), samples: new Int16Array([1, -2]),"
      " view: new DataView(new Uint8Array([9, 8, 7]).buffer, 1, 2),"
      " floats: new Float32Array([1]), buffer: new Uint8Array([5]).buffer,"
      " part: new Uint8Array(new Uint8Array([1, 2, 3, 4]).buffer, 1, 2),"
      " nested: [{ deep: new Uint16Array([258]) }], plain: [1, 2] }");
  EXPECT_EQ(kind, 'm');
  EXPECT_EQ(call["payload"], Json::parse(R"({
    "canvas": [1, 255], "samples": [1, 0, 254, 255], "view": [8, 7], "floats": [0, 0, 128, 63],
    "buffer": [5], "part": [2, 3], "nested": [{ "deep": [2, 1] }], "plain": [1, 2] })"));

  // A view as the whole payload is raw bytes, as before.
  const auto [raw_kind, raw] = page.sent_call("new Int16Array([1, -2])");
  EXPECT_EQ(raw_kind, 's');
  EXPECT_EQ(raw["raw"], true);
}

TEST(PageTransport, APayloadThatCannotBeSerialisedRejectsWithAText) {
  Page page;
  const std::string prefix(errors::kCallNotSent);
  const struct {
    const char* payload;
    std::string rejection;
  } cases[] = {
      {"{ big: 1n }", prefix + "JSON.stringify cannot serialize BigInt."},
      {"(() => { const o = { a: {} }; o.a.o = o; return o; })()",
       prefix + "JSON.stringify cannot serialize cyclic structures."},
      {"{ x: { __LUMEX_TO_IPC_KEY__() { throw 'no'; } } }", prefix + "no"},
  };
  for (const auto& c : cases) {
    page.run("sent = []; delete results.x; __LUMEX_INTERNALS__.invoke('cmd', " +
             std::string(c.payload) +
             ").then(() => { results.x = 'resolved'; }, (e) => { results.x = e; });");
    EXPECT_EQ(page.json("results.x"), Json(c.rejection)) << c.payload;
    EXPECT_EQ(page.json("[sent.length, __LUMEX_INTERNALS__.callbacks.size]"), Json::parse("[0, 0]"))
        << c.payload;
  }
}

}  // namespace
}  // namespace lumex::bridge
