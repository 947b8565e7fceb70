// The page's end of a call, run in a real JavaScript engine: the injected bootstrap, transport and
// core scripts turn `invoke` arguments into the call text the bridge world receives, and a
// payload that cannot be serialised fails the call with a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/json.h"
#include "bridge/args.h"
#include "bridge/errors.h"
#include "bridge/page_scripts.h"
#include "bridge/transport.h"
#include "script_engine.h"

namespace lumex::bridge {
namespace {

// The few page built-ins the scripts use: dispatching the call event records its text.
constexpr std::string_view kPrelude = R"JS(
var window = globalThis;
var sent = [];
var console = { warn() {}, error(e) { (results.errors = results.errors || []).push(String(e)); } };
var crypto = { getRandomValues(array) { for (let i = 0; i < array.length; ++i) array[i] = i + 1; return array; } };
var EventTarget = class { dispatchEvent(event) { sent.push(event.detail); return true; } };
var CustomEvent = class {
  constructor(type, init) { this.type = type; this.detail = init && init.detail; }
  initCustomEvent(type, bubbles, cancelable, detail) { this.type = type; this.detail = detail; }
};
var Headers = class {};
var listeners = {};
window.addEventListener = (type, fn) => { listeners[type] = fn; };
var results = {};
// A call event's detail as JSON: a text, or the head text and the body's bytes.
function wire(detail) { return Array.isArray(detail) ? [detail[0], Array.from(detail[1])] : detail; }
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
};

// What the native side reads of the page's call: the arguments as every argument reader sees
// them, from the body in parts the transport made.
Json arguments_read(Page& page, const std::vector<std::string>& keys) {
  const Json wire = page.json("wire(sent[0])");
  EXPECT_TRUE(wire.is_array()) << wire;
  if (!wire.is_array()) return {};
  const std::string head = wire[0].get<std::string>();
  EXPECT_EQ(head[0], 's');
  const Json meta = Json::parse(head.substr(head.find('\n') + 1));
  EXPECT_EQ(meta["cmd"], "cmd");
  EXPECT_FALSE(meta.contains("raw"));
  auto payload = payload_from_parts(wire[1].get<Bytes>(), meta["parts"].get<std::string>());
  EXPECT_TRUE(payload.ok()) << payload.error().message;
  if (!payload.ok()) return {};
  const Payload read = std::move(payload).value();
  const Args args("cmd", read);
  Json out = Json::object();
  for (const std::string& key : keys) out[key] = args.json(key).value();
  return out;
}

TEST(PageTransport, EveryArrayBufferViewInTheArgumentsTravelsAsItsBytes) {
  Page page;
  page.run(
      "sent = []; __LUMEX_INTERNALS__.invoke('cmd', "
      "{ canvas: new Uint8ClampedArray([1, 255]), samples: new Int16Array([1, -2]),"
      " view: new DataView(new Uint8Array([9, 8, 7]).buffer, 1, 2),"
      " floats: new Float32Array([1]), buffer: new Uint8Array([5]).buffer,"
      " part: new Uint8Array(new Uint8Array([1, 2, 3, 4]).buffer, 1, 2),"
      " nested: [{ deep: new Uint16Array([258]) }], empty: new Uint8Array(0), plain: [1, 2],"
      " text: 'caf\u00e9 \\ud83d\\ude00', map: new Map([['k', new Uint8Array([6])]]) });");
  EXPECT_EQ(arguments_read(page, {"canvas", "samples", "view", "floats", "buffer", "part", "nested",
                                  "empty", "plain", "text", "map"}),
            Json::parse(R"({
    "canvas": [1, 255], "samples": [1, 0, 254, 255], "view": [8, 7], "floats": [0, 0, 128, 63],
    "buffer": [5], "part": [2, 3], "nested": [{ "deep": [2, 1] }], "empty": [], "plain": [1, 2],
    "text": "caf\u00e9 \ud83d\ude00", "map": { "k": [6] } })"));

  // An argument object of the placeholder's own shape written by the page, beside real bytes,
  // fails on the native side rather than taking a block's place silently.
  page.run("sent = []; __LUMEX_INTERNALS__.invoke('cmd', { a: new Uint8Array([1]), b: { " +
           std::string(kBytesPlaceholder) + ": 0 } });");
  const Json forged = page.json("wire(sent[0])");
  const Json meta =
      Json::parse(forged[0].get<std::string>().substr(forged[0].get<std::string>().find('\n') + 1));
  EXPECT_EQ(
      payload_from_parts(forged[1].get<Bytes>(), meta["parts"].get<std::string>()).error().message,
      errors::kInvalidByteParts);

  // Without bytes the call is a message, whatever else needs converting.
  page.run(
      "sent = []; __LUMEX_INTERNALS__.invoke('cmd', { a: { b: [1] }, m: new Map([['k', 2]]) },"
      " { headers: { 'X-A': 'b' } });");
  const std::string text = page.json("sent[0]").get<std::string>();
  ASSERT_EQ(text[0], 'M');
  EXPECT_EQ(
      Json::parse(text.substr(text.find('\n') + 1)),
      Json::parse(R"({"cmd": "cmd", "callback": )" + text.substr(1, text.find(',') - 1) +
                  R"(, "error": )" +
                  text.substr(text.find(',') + 1, text.find('\n') - text.find(',') - 1) +
                  R"(, "headers": [["X-A", "b"]], "payload": {"a": {"b": [1]}, "m": {"k": 2}}})"));

  // A view as the whole payload is raw bytes: exactly the view's bytes, not its whole buffer.
  page.run(
      "sent = []; __LUMEX_INTERNALS__.invoke('cmd', "
      "new Int16Array(new Int16Array([7, 1, -2, 9]).buffer, 2, 2));");
  const Json raw = page.json("wire(sent[0])");
  const std::string raw_head = raw[0].get<std::string>();
  EXPECT_EQ(Json::parse(raw_head.substr(raw_head.find('\n') + 1))["raw"], true);
  EXPECT_EQ(raw[1], Json::parse("[1, 0, 254, 255]"));
}

// Bytes answer as [callback id, ArrayBuffer]: the call resolves with that buffer. A list of any
// other shape is ignored.
TEST(PageTransport, ByteAnswersResolveWithTheirBuffer) {
  Page page;
  page.run(R"JS(
    results.bytes = 'pending';
    sent = [];
    __LUMEX_INTERNALS__.invoke('cmd', {}).then((v) => {
      results.bytes = [v instanceof ArrayBuffer, Array.from(new Uint8Array(v))];
    });
  )JS");
  page.run(R"JS(
    var id = Number(sent[0].slice(1, sent[0].indexOf(',')));
    listeners['lumex-bridge-answer']({ detail: [id, 'not a buffer'] });
    listeners['lumex-bridge-answer']({ detail: ['' + id, new Uint8Array([9]).buffer] });
  )JS");
  EXPECT_EQ(page.json("results.bytes"), "pending");
  page.run("listeners['lumex-bridge-answer']({ detail: [id, new Uint8Array([1, 2, 3]).buffer] });");
  EXPECT_EQ(page.json("results.bytes"), Json::parse("[true, [1, 2, 3]]"));
}

// A large call goes in its turn's text like any other call, in an event of its own so that no
// event keeps it; a large answer of the bridge scheme comes beside its id and kind. Both settle
// their calls as small ones do.
TEST(PageTransport, LargeCallsAndAnswersSettleAsSmallOnesDo) {
  Page page;
  const std::string n = std::to_string(kLargeTextCharacters);
  page.run(
      "sent = []; results.large = 'pending'; __LUMEX_INTERNALS__.invoke('cmd', { name: 'x'"
      ".repeat(" +
      n + ") }).then((v) => { results.large = v.length; });");
  EXPECT_EQ(page.json("[typeof sent[0], sent[0][0], "
                      "JSON.parse(sent[0].slice(sent[0].indexOf('\\n') + 1)).payload.name.length]"),
            Json::parse("[\"string\", \"M\", " + n + "]"));
  page.run(
      "var id = Number(sent[0].slice(1, sent[0].indexOf(',')));"
      "listeners['lumex-bridge-answer']({ detail: [id, 'j', JSON.stringify('y'.repeat(" +
      n + "))] });");
  EXPECT_EQ(page.json("results.large"), Json(kLargeTextCharacters));
}

// The message calls of one turn cross to the bridge world in one event, and the answers of one
// reply come back in one: each settles its own call, and a callback that throws is reported
// without keeping the next answers from their calls.
TEST(PageTransport, CallsOfOneTurnCrossTogetherAndTheirAnswersSettleEachCall) {
  Page page;
  page.run(R"JS(
    sent = []; results.order = [];
    var throwing = __LUMEX_INTERNALS__.transformCallback(() => { throw new Error('boom'); });
    for (const name of ['a', 'b', 'c']) {
      __LUMEX_INTERNALS__.invoke('cmd', { name }).then(
          (v) => results.order.push(name + '=' + v), (e) => results.order.push(name + '!' + e));
    }
  )JS");
  const std::string text = page.json("sent.length === 1 ? sent[0] : sent").get<std::string>();
  ASSERT_EQ(text[0], 'M');
  std::vector<std::string> lines;
  for (std::size_t at = 1; at <= text.size();) {
    const auto end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i) {
    const Json call = Json::parse(lines[2 * i + 1]);
    EXPECT_EQ(lines[2 * i], std::to_string(call["callback"].get<std::uint32_t>()) + "," +
                                std::to_string(call["error"].get<std::uint32_t>()));
    EXPECT_EQ(call["payload"]["name"], std::string(1, static_cast<char>('a' + i)));
  }
  const auto ids = [&](std::size_t i, const char* which) {
    return std::to_string(Json::parse(lines[2 * i + 1])[which].get<std::uint32_t>());
  };
  const std::string throwing = std::to_string(page.json("throwing").get<std::uint32_t>());
  const std::string answers = "B" + ids(2, "callback") + ":j\"C\"\n" + throwing + ":j1\n" +
                              ids(0, "error") + ":tno\n" + ids(1, "callback") + ":j[2]";
  page.run("listeners['lumex-bridge-answer']({ detail: " + Json(answers).dump() + " });");
  EXPECT_EQ(page.json("results.order"), Json::parse(R"(["c=C", "a!no", "b=2"])"));
  EXPECT_EQ(page.json("results.errors"), Json::parse(R"(["Error: boom"])"));

  // A call alone in its turn takes the same road, and so does its answer.
  page.run(R"JS(
    sent = []; results.order = [];
    __LUMEX_INTERNALS__.invoke('cmd', { name: 'd' }).then((v) => results.order.push('d=' + v));
  )JS");
  const std::string alone = page.json("sent[0]").get<std::string>();
  ASSERT_EQ(alone.substr(0, 1), "M");
  const Json call = Json::parse(alone.substr(alone.find('\n') + 1));
  page.run("listeners['lumex-bridge-answer']({ detail: 'B" +
           std::to_string(call["callback"].get<std::uint32_t>()) + ":j4' });");
  EXPECT_EQ(page.json("results.order"), Json::parse(R"(["d=4"])"));
}

// A call over the large-text limit, made after small calls of the same turn, goes after them: the
// small ones are sent first, so the bridge world receives every call in the order it was made.
TEST(PageTransport, ALargeCallAfterSmallOnesOfItsTurnKeepsTheOrder) {
  Page page;
  const std::string n = std::to_string(kLargeTextCharacters);
  page.run(
      "sent = [];"
      "for (const name of ['a', 'b', 'x'.repeat(" +
      n +
      "), 'c'])"
      "  __LUMEX_INTERNALS__.invoke('cmd', { name });");
  // The names of the calls, in the order they cross, and the number of events.
  const Json crossed = page.json(R"JS((() => {
    const names = [];
    for (const text of sent) {
      const lines = text.slice(1).split('\n');
      for (let i = 1; i < lines.length; i += 2) {
        const name = JSON.parse(lines[i]).payload.name;
        names.push(name.length > 1 ? 'large' : name);
      }
    }
    return [names, sent.length];
  })())JS");
  EXPECT_EQ(crossed, Json::parse(R"([["a", "b", "large", "c"], 3])"));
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
