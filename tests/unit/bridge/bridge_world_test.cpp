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
// token, the message channel
// and fetch (both recording the length of what they were handed, and never answering).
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
class Headers { constructor() {} set() {} }
var location = { href: 'https://a/' };
window.crypto = { getRandomValues(bytes) { return bytes.fill(7); } };
var sent = [];
window.webkit = { messageHandlers: { lumex: {
  postMessage(text) { sent.push(text.length); return new Promise(() => {}); } } } };
function fetch(url, init) { sent.push(init.body.length); return new Promise(() => {}); }
var answers = [];
window.addEventListener('lumex-bridge-answer', (event) => answers.push(event.detail));
// Hands the bridge world a call as the page's transport script does; says what became of it.
function call(kind, meta, text) {
  sent = [];
  answers = [];
  window.dispatchEvent(new CustomEvent('lumex-bridge-call',
                                       { detail: kind + '1,2\n' + (meta ? meta + '\n' : '') + text }));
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
      // A scheme body: raw bytes (one character each) by their number, JSON text in UTF-8.
      {"'\\u00ff'.repeat(" + n(kMaxCallBytes) + ")", raw, true},
      {"'\\u00ff'.repeat(" + n(kMaxCallBytes + 1) + ")", raw, false},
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

}  // namespace
}  // namespace lumex::bridge
