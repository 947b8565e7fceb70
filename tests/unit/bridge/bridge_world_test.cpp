// The bridge world's own limit on a call, run in a real JavaScript engine with the engine's
// message channel and fetch stubbed: a call over kMaxCallBytes, counted in UTF-8 as the native
// side counts it, is refused with the native side's text and never sent; one at the limit goes.
#include <gtest/gtest.h>

#include <string>

#include "bridge/page_scripts.h"
#include "bridge/transport.h"
#include "script_engine.h"

namespace lumex::bridge {
namespace {

// What the bridge world needs of a page: events on `window`, `location`, random bytes for its
// token, the message channel and fetch (both recording what they were handed, and answering as
// `replyWith` and `fetchMode` say, or never).
constexpr std::string_view kPrelude = R"JS(
var window = globalThis;
var listeners = {};
window.addEventListener = (type, fn) => { (listeners[type] = listeners[type] || []).push(fn); };
window.dispatchEvent = (event) => { (listeners[event.type] || []).forEach((fn) => fn(event)); };
window.document = { addEventListener: window.addEventListener };
class CustomEvent {
  constructor(type, init) { this.type = type; this.detail = init && init.detail; }
  initCustomEvent(type, bubbles, cancelable, detail) { this.type = type; this.detail = detail; }
}
class Headers {
  constructor(init) { this.map = {}; for (const [k, v] of init || []) this.set(k, v); }
  set(name, value) { this.map[name.toLowerCase()] = String(value); }
  delete(name) { delete this.map[name.toLowerCase()]; }
  get(name) { return this.map[name.toLowerCase()] ?? null; }
}
var location = { href: 'https://a/' };
window.crypto = { getRandomValues(bytes) { return bytes.fill(7); } };
var sent = [];
var posted = [];
var fetched = [];
var replyWith;
var fetchMode = 'never';
window.webkit = { messageHandlers: { lumex: { postMessage(text) {
  sent.push(text.length);
  posted.push(text);
  return replyWith === undefined ? new Promise(() => {}) : Promise.resolve(replyWith);
} } } };
function fetch(url, init) {
  sent.push(init.body.length);
  fetched.push({ url, headers: init.headers.map,
                 body: typeof init.body === 'string' ? init.body : Array.from(init.body) });
  if (fetchMode === 'fail') return Promise.reject(new TypeError('blocked'));
  if (fetchMode === 'bytes') {
    return Promise.resolve({ status: 200,
      headers: new Headers([['Lumex-Response', 'ok'], ['Content-Type', 'application/octet-stream']]),
      arrayBuffer: () => Promise.resolve(new Uint8Array([4, 5]).buffer) });
  }
  return new Promise(() => {});
}
var answers = [];
window.addEventListener('lumex-bridge-answer', (event) => {
  const d = event.detail;
  answers.push(Array.isArray(d) ? [d[0], Array.from(new Uint8Array(d[1]))] : d);
});
// Hands the bridge world a call as the page's transport script does; says what became of it. A
// body that is not text goes as bytes beside the head.
function call(kind, meta, body) {
  sent = [];
  answers = [];
  const head = kind + '1,2\n' + (meta ? meta + (typeof body === 'string' ? '\n' : '') : '');
  window.dispatchEvent(new CustomEvent('lumex-bridge-call',
                                       { detail: typeof body === 'string' ? head + body : [head, body] }));
  return sent.length === 1 ? 'sent' : answers.join('|');
}
)JS";

// The key "K", the document's 32-character token and the address "https://a/" take 44 bytes of a
// message with its line feed.
constexpr std::size_t kRoom = kMaxCallBytes - 44;

class BridgeWorld : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new ScriptContext;
    world_->run(kPrelude);
    world_->run(bridge_world_script("K"));
  }
  static void TearDownTestSuite() { delete world_; }

  // What became of a call (see `call` in the prelude).
  static std::string outcome(const std::string& call) {
    return world_->json(call).get<std::string>();
  }

  static ScriptContext* world_;
};

ScriptContext* BridgeWorld::world_ = nullptr;

TEST_F(BridgeWorld, CallsOverTheLimitAreRefusedBeforeTheyAreSent) {
  const std::string refused = "2:t" + std::string(kCallTooLarge);
  const std::string raw = R"('{"cmd":"c","headers":[],"raw":true}')";
  const std::string json = R"('{"cmd":"c","headers":[],"raw":false}')";
  const std::string parts = R"('{"cmd":"c","headers":[],"parts":"2,1"}')";
  struct Case {
    std::string text;  // a JavaScript expression for the call's text or body
    std::string meta;  // empty for a message, the scheme call's JSON head otherwise
    bool sent;
  };
  const auto n = [](std::size_t count) { return std::to_string(count); };
  const Case cases[] = {
      // Counted by their length alone.
      {"'a'.repeat(" + n(kRoom) + ")", "", true},
      {"'a'.repeat(" + n(kRoom + 1) + ")", "", false},
      // Two bytes each, three, four for a pair, three for a lone surrogate (U+FFFD).
      {"'\\u00e9'.repeat(" + n(kRoom / 2) + ")", "", true},
      {"'\\u00e9'.repeat(" + n(kRoom / 2 + 1) + ")", "", false},
      {"'\\u20ac'.repeat(" + n(kRoom / 3) + ")", "", true},
      {"'\\u20ac'.repeat(" + n(kRoom / 3 + 1) + ")", "", false},
      {"'\\ud83d\\ude00'.repeat(" + n(kRoom / 4) + ")", "", true},
      {"'\\ud83d\\ude00'.repeat(" + n(kRoom / 4 + 1) + ")", "", false},
      {"'\\ud800'.repeat(" + n(kRoom / 3) + ")", "", true},
      {"'\\ud800'.repeat(" + n(kRoom / 3 + 1) + ")", "", false},
      // A scheme body: bytes by their number, JSON text in UTF-8.
      {"new Uint8Array(" + n(kMaxCallBytes) + ")", raw, true},
      {"new Uint8Array(" + n(kMaxCallBytes + 1) + ")", raw, false},
      {"new Uint8Array(" + n(kMaxCallBytes + 1) + ")", parts, false},
      {"'\\u00e9'.repeat(" + n(kMaxCallBytes / 2) + ")", json, true},
      {"'\\u00e9'.repeat(" + n(kMaxCallBytes / 2 + 1) + ")", json, false},
  };
  for (const Case& c : cases) {
    const std::string kind = c.meta.empty() ? "'m'" : "'s'";
    const std::string meta = c.meta.empty() ? "''" : c.meta;
    EXPECT_EQ(outcome("call(" + kind + ", " + meta + ", " + c.text + ")"),
              c.sent ? "sent" : refused)
        << c.text << (c.meta.empty() ? " as a message" : " as a scheme body");
  }
}

// A bridge world of its own, for tests that change how its transports answer.
class FreshWorld : public ScriptContext {
 public:
  FreshWorld() {
    run(kPrelude);
    run(bridge_world_script("K"));
  }
};

// The arguments the native side reads from the message the world posted last.
Json posted_arguments(FreshWorld& world) {
  const std::string text = world.json("posted[posted.length - 1]").get<std::string>();
  auto call = call_from_message(text, "https://a/", "K");
  EXPECT_TRUE(call.ok()) << call.error().message;
  return call.ok() ? std::get<Json>(call->payload) : Json();
}

TEST(BridgeWorldBytes, PartsGoAsOneBodyAndAsAMessageWhenTheSchemeIsBlocked) {
  FreshWorld world;
  const std::string json = R"({"a":{")" + std::string(kBytesPlaceholder) + R"(":0},"b":"\u00e9"})";
  // The body as the page's transport makes it: the JSON text in UTF-8, then the block.
  const std::string body = "new Uint8Array([...new TextEncoder().encode('" + json + "'), 0, 255])";
  const std::string lengths = std::to_string(Json::parse(json).dump().size()) + ",2";
  const std::string meta = R"('{"cmd":"plugin:image|new","headers":[["Lumex-Parts","9"]],)"
                           R"("parts":")" +
                           lengths + R"("}')";
  ASSERT_EQ(world.json("call('s', " + meta + ", " + body + ")"), "sent");
  EXPECT_EQ(world.json("fetched[0].url"), "bridge://localhost/plugin%3Aimage%7Cnew");
  EXPECT_EQ(world.json("fetched[0].headers['lumex-parts']"), lengths);
  EXPECT_EQ(world.json("fetched[0].headers['content-type']"), "application/octet-stream");
  EXPECT_EQ(world.json("fetched[0].body.slice(-2)"), Json::parse("[0, 255]"));
  // A parts header the page names itself never reaches a call without parts.
  world.run(R"(call('s', '{"cmd":"c","headers":[["Lumex-Parts","9"]],"raw":false}', '{}'))");
  EXPECT_EQ(world.json("fetched[1].headers['lumex-parts']"), nullptr);

  // Blocked: the same call goes as a message, and reads the same.
  world.run("fetchMode = 'fail'; call('s', " + meta + ", " + body + ");");
  const Json expected = {{"a", Json::binary({0, 255})}, {"b", "\u00e9"}};
  EXPECT_EQ(posted_arguments(world), expected);
  world.run("call('s', " + meta + ", " + body + ");");  // from now on at once
  EXPECT_EQ(posted_arguments(world), expected);
  EXPECT_EQ(world.json("fetched.length"), 3);
}

TEST(BridgeWorldBytes, ByteAnswersReachThePageAsBuffers) {
  const std::string meta = R"('{"cmd":"plugin:image|rgba","headers":[],"raw":false}')";
  FreshWorld scheme;
  scheme.run("fetchMode = 'bytes'; call('s', " + meta + ", '{}');");
  EXPECT_EQ(scheme.json("answers"), Json::parse("[[1, [4, 5]]]"));
  FreshWorld message;
  message.run("replyWith = '16BAU='; call('m', '', '{}');");
  EXPECT_EQ(message.json("answers"), Json::parse("[[1, [4, 5]]]"));
  message.run("replyWith = '0jnull'; call('m', '', '{}');");
  EXPECT_EQ(message.json("answers"), Json::parse(R"(["2:jnull"])"));
}

}  // namespace
}  // namespace lumex::bridge
