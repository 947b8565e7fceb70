// The bridge world's own limit on a call, run in a real JavaScript engine with the engine's
// message channel and fetch stubbed: a call over kMaxCallBytes, counted in UTF-8 as the native
// side counts it, is refused with the native side's text and never sent; one at the limit goes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bridge/errors.h"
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
  // A list gives each message its own reply, in the order they are posted.
  const reply = Array.isArray(replyWith) ? replyWith.shift() : replyWith;
  return reply === undefined ? new Promise(() => {}) : Promise.resolve(reply);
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
// Hands the bridge world a call as the page's transport script does, with callback id `id` and
// error id `id + 1`: kind "M" for a message call, "s" for the scheme. A body that is not text
// goes as bytes beside the head.
function send(kind, meta, body, id) {
  const head = kind + id + ',' + (id + 1) + '\n' +
      (meta ? meta + (typeof body === 'string' ? '\n' : '') : '');
  window.dispatchEvent(new CustomEvent('lumex-bridge-call',
                                       { detail: typeof body === 'string' ? head + body : [head, body] }));
}
// Hands the bridge world the message calls of one turn in one event, as the page's transport
// script does: `calls` lists [callback id, JSON text] pairs, each call's error id one above.
function sendTurn(calls) {
  const text = 'M' + calls.map(([id, json]) => id + ',' + (id + 1) + '\n' + json + '\n').join('');
  window.dispatchEvent(new CustomEvent('lumex-bridge-call', { detail: text }));
}
function call(kind, meta, body) {
  sent = [];
  answers = [];
  send(kind, meta, body, 1);
}
// What became of the last call, once the turn that made it has ended.
function outcome() { return sent.length === 1 ? 'sent' : answers.join('|'); }
)JS";

// The key "K", the document's 32-character token and the address "https://a/" take 44 bytes of a
// message with its line feed.
constexpr std::size_t kRoom = backend::kMaxCallBytes - 44;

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
    world_->run(call);
    return world_->json("outcome()").get<std::string>();
  }

  static ScriptContext* world_;
};

ScriptContext* BridgeWorld::world_ = nullptr;

TEST_F(BridgeWorld, CallsOverTheLimitAreRefusedBeforeTheyAreSent) {
  const std::string refused = "2:t" + std::string(errors::kCallTooLarge);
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
      {"new Uint8Array(" + n(backend::kMaxCallBytes) + ")", raw, true},
      {"new Uint8Array(" + n(backend::kMaxCallBytes + 1) + ")", raw, false},
      {"new Uint8Array(" + n(backend::kMaxCallBytes + 1) + ")", parts, false},
      {"'\\u00e9'.repeat(" + n(backend::kMaxCallBytes / 2) + ")", json, true},
      {"'\\u00e9'.repeat(" + n(backend::kMaxCallBytes / 2 + 1) + ")", json, false},
  };
  for (const Case& c : cases) {
    const std::string kind = c.meta.empty() ? "'M'" : "'s'";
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
  world.run("call('s', " + meta + ", " + body + ")");
  ASSERT_EQ(world.json("outcome()"), "sent");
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
  message.run("replyWith = '16BAU='; call('M', '', '{}');");
  EXPECT_EQ(message.json("answers"), Json::parse("[[1, [4, 5]]]"));
  message.run("replyWith = '0jnull'; call('M', '', '{}');");
  EXPECT_EQ(message.json("answers"), Json::parse(R"(["B2:jnull"])"));
}

// The calls of one turn: the texts the world posted after its first message (which only names
// the document's token).
std::vector<std::string> posted_calls(FreshWorld& world) {
  std::vector<std::string> out;
  const Json posted = world.json("posted.slice(1)");
  for (const Json& text : posted) {
    const std::string whole = text.get<std::string>();
    auto message = read_message(whole, "K");
    EXPECT_TRUE(message.ok());
    if (!message.ok()) continue;
    std::string calls;
    for (std::string_view call : message->calls)
      calls += (calls.empty() ? "" : "|") + std::string(call);
    out.push_back(calls);
  }
  return out;
}

TEST(BridgeWorldBatch, CallsOfOneTurnShareMessagesAndEachGetsItsOwnAnswer) {
  FreshWorld world;
  // With no message awaiting its reply, the turn's calls are shared out over two messages; the
  // answers ready in each reply reach the page in one event, each under its own call's id.
  world.run(R"(replyWith = ['1j"a"\n', '0j"no"'];
               sendTurn([[1, '{"cmd":"x"}'], [3, '{"cmd":"y"}'], [5, '{"cmd":"z"}']]);)");
  EXPECT_EQ(posted_calls(world),
            (std::vector<std::string>{R"({"cmd":"x"}|{"cmd":"y"})", R"({"cmd":"z"})"}));
  EXPECT_EQ(world.json("answers"), Json::parse(R"(["B1:j\"a\"", "B6:j\"no\""])"));
  // A reply that is already the answer event's text goes to the page as it is.
  world.run(R"(posted = []; answers = []; replyWith = ['B1:j"a"', 'B6:j"no"'];
               sendTurn([[1, '{"cmd":"x"}'], [3, '{"cmd":"y"}'], [5, '{"cmd":"z"}']]);)");
  EXPECT_EQ(world.json("answers"), Json::parse(R"(["B1:j\"a\"", "B6:j\"no\""])"));
  // Bytes go on their own, beside the rest.
  world.run(R"(posted = []; answers = []; replyWith = ['16BAU=', '1jnull'];
               sendTurn([[1, '{"cmd":"x"}'], [3, '{"cmd":"y"}']]);)");
  EXPECT_EQ(world.json("answers"), Json::parse(R"([[1, [4, 5]], "B3:jnull"])"));
  // A line that is not a call's ids is skipped with the line after it; the rest go.
  world.run(R"(posted = posted.slice(0, 1); answers = []; replyWith = undefined;
               window.dispatchEvent(new CustomEvent('lumex-bridge-call', { detail:
                 'M1,2\n{"cmd":"x"}\nforged\n{"cmd":"y"}\n5,6\n{"cmd":"z"}\n' }));)");
  EXPECT_EQ(posted_calls(world), std::vector<std::string>{R"({"cmd":"x"}|{"cmd":"z"})"});
  // That message is never answered: while it awaits its reply, a turn travels in one message.
  world.run(R"(posted = posted.slice(0, 1);
               sendTurn([[1, '{"cmd":"x"}'], [3, '{"cmd":"y"}'], [5, '{"cmd":"z"}']]);)");
  EXPECT_EQ(posted_calls(world),
            std::vector<std::string>{R"({"cmd":"x"}|{"cmd":"y"}|{"cmd":"z"})"});

  // The second call's answer comes later, as a delivery: it reaches the page only with this
  // document's token, and bytes as a buffer.
  const std::string deliver = std::string(names::kDeliverFunction);
  std::string token = "'";
  for (int i = 0; i < 16; ++i) token += "07";  // the prelude's random bytes are all 7
  token += "'";
  world.run("answers = []; " + deliver + "('" + std::string(32, 'f') + "', '3:j\"late\"');");
  EXPECT_EQ(world.json("answers"), Json::array());
  world.run(deliver + "(" + token + ", '3:j\"late\"'); " + deliver + "(" + token + ", '4:6BAU=');");
  EXPECT_EQ(world.json("answers"), Json::parse(R"(["3:j\"late\"", [4, [4, 5]]])"));

  // The next turn's calls go in a message of their own; a refused reply fails each of them.
  world.run(R"(posted = []; answers = []; replyWith = undefined;
               window.webkit.messageHandlers.lumex.postMessage = () => Promise.reject('gone');
               sendTurn([[1, '{"cmd":"x"}'], [3, '{"cmd":"y"}']]);)");
  EXPECT_EQ(world.json("answers"), Json::parse(R"(["2:tgone", "4:tgone"])"));
}

TEST(BridgeWorldBatch, AMessageStaysWithinTheLimitAndALargeCallGoesAloneBesideItsHead) {
  // Small calls share a message only while they surely fit the limit (three bytes a character).
  {
    FreshWorld world;
    const std::size_t length = kLargeTextCharacters - 16;
    const std::size_t count = backend::kMaxCallBytes / 3 / length + 2;
    world.run("sendTurn(Array.from({ length: " + std::to_string(count) + " }, (_, i) => " +
              "[2 * i + 1, 'x'.repeat(" + std::to_string(length) + ")]));");
    EXPECT_EQ(world.json("posted.length"), 3);
    EXPECT_EQ(world.json("posted.slice(1).every((m) => m.length * 3 <= " +
                         std::to_string(backend::kMaxCallBytes) + ")"),
              true);
    EXPECT_EQ(world.json("answers"), Json::array());
  }
  // A large call ends the message before it and goes as [head, call], which read as one text.
  FreshWorld world;
  const std::string large = "'{\"cmd\":\"" + std::string(kLargeTextCharacters, 'y') + "\"}'";
  world.run("sendTurn([[1, '{\"cmd\":\"a\"}'], [3, " + large + "], [5, '{\"cmd\":\"b\"}']]);");
  EXPECT_EQ(world.json("posted.slice(1).map((m) => Array.isArray(m) ? 'pair' : 'text')"),
            Json::parse(R"(["text", "pair", "text"])"));
  const std::string joined = world.json("posted[2].join('')").get<std::string>();
  auto message = read_message(joined, "K");
  ASSERT_TRUE(message.ok());
  ASSERT_EQ(message->calls.size(), 1u);
  EXPECT_EQ(message->calls[0].size(), kLargeTextCharacters + 10);
}

}  // namespace
}  // namespace lumex::bridge
