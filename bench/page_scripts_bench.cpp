// The script work of a page call, without the engine's message channel: lumex's page scripts and
// bridge world in one JavaScriptCore context, their DOM events handed straight to the listeners
// and the message channel answering every call at once with a greeting, against the engine
// floor's own relay (one event each way, the page parsing the answer). Calls go one at a time and
// sixteen to a turn; the figures are per call.
#include <benchmark/benchmark.h>
#include <jsc/jsc.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "bridge/page_scripts.h"
#include "floor_relay.h"

namespace {

using namespace lumex;

// A window whose events reach their listeners at once, and what the scripts read of a page.
constexpr std::string_view kPrelude = R"JS(
var window = globalThis;
var location = { href: 'https://live.pavin.app/' };
var console = { warn() {}, error() {} };
var listeners = {};
window.addEventListener = (type, fn) => { (listeners[type] = listeners[type] || []).push(fn); };
class EventTarget {
  dispatchEvent(event) { for (const fn of listeners[event.type] || []) fn(event); return true; }
}
window.EventTarget = EventTarget;
window.dispatchEvent = (event) => EventTarget.prototype.dispatchEvent.call(window, event);
class CustomEvent {
  constructor(type, init) { this.type = type; this.detail = init ? init.detail : null; }
  initCustomEvent(type, bubbles, cancelable, detail) { this.type = type; this.detail = detail; }
}
window.CustomEvent = CustomEvent;
window.Headers = class Headers {};
window.TextEncoder = class TextEncoder { encode() { return new Uint8Array(0); } };
window.queueMicrotask = (task) => { Promise.resolve().then(task); };
window.crypto = { getRandomValues(a) {
  for (let i = 0; i < a.length; ++i) a[i] = Math.floor(Math.random() * 4294967296);
  return a;
} };
const greeting = JSON.stringify({ ok: true, value: "Hello, bench! You've been greeted from Linux!" });
)JS";

// lumex's channel, answering every call of a message at once with a greeting in the reply's
// usual form: "B" and a line "<callback id>:j<JSON text>" per call.
constexpr std::string_view kLumexChannel = R"JS(
window.webkit = { messageHandlers: { lumex: { postMessage(text) {
  let reply = 'B';
  for (let at = text.indexOf('"callback":'); at >= 0; at = text.indexOf('"callback":', at + 11)) {
    const id = text.slice(at + 11, text.indexOf(',', at));
    reply += (reply.length > 1 ? '\n' : '') + id + ':j' + greeting;
  }
  return Promise.resolve(reply);
} } } };
)JS";

constexpr std::string_view kLumexPage = R"JS(
const bridge = window.__LUMEX_INTERNALS__;
const greet = (name) => bridge.invoke('greet', { name });
)JS";

// The floor's channel, answering every call at once with a greeting; the relay itself is the
// floor program's (floor_relay.h).
constexpr std::string_view kFloorChannel = R"JS(
window.webkit = { messageHandlers: { floor: { postMessage(text) {
  return Promise.resolve(greeting);
} } } };
)JS";

// The floor page's side of the relay.
constexpr std::string_view kFloorPage = R"JS(
const pending = new Map(); let nextId = 0;
const callEvent = new CustomEvent('floor-call');
window.addEventListener('floor-answer', (event) => {
  const colon = event.detail.indexOf(':'); const id = Number(event.detail.slice(0, colon));
  pending.get(id)(event.detail.slice(colon + 1)); pending.delete(id); });
const post = (text) => new Promise((resolve) => { const id = nextId++; pending.set(id, resolve);
  callEvent.initCustomEvent('floor-call', false, false, id + ':' + text); window.dispatchEvent(callEvent); });
const greet = async (name) => JSON.parse(await post(JSON.stringify(
  { cmd: 'greet', callback: 1, error: 2, payload: { name }, headers: [] }))).value;
)JS";

// Calls `greet` `count` times, `together` to a turn; `done` counts the answers.
constexpr std::string_view kDriver = R"JS(
var done = 0;
function round(together) {
  for (let i = 0; i < together; ++i) greet('bench').then(() => { ++done; });
}
)JS";

class Context {
 public:
  explicit Context(bool lumex) : context_(jsc_context_new()) {
    run(kPrelude);
    if (lumex) {
      run(kLumexChannel);
      const auto scripts = bridge::page_scripts({.window_label = "main",
                                                 .webview_label = "main",
                                                 .freeze_object_prototype = false,
                                                 .plugin_scripts = {},
                                                 .global_api_scripts = {}});
      for (std::size_t i = 0; i < 4; ++i) run(scripts[i]);  // bootstrap to core
      run(bridge::bridge_world_script("0123456789abcdefghij"));
      run(kLumexPage);
    } else {
      run(kFloorChannel);
      run(bench::kFloorRelayScript);
      run(kFloorPage);
    }
    run(kDriver);
  }
  ~Context() { g_object_unref(context_); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Runs `script`; the engine runs the promise jobs it queued before this returns.
  void run(std::string_view script) {
    g_object_unref(
        jsc_context_evaluate(context_, script.data(), static_cast<gssize>(script.size())));
    if (JSCException* e = jsc_context_get_exception(context_)) {
      std::fprintf(stderr, "%s\n", jsc_exception_report(e));
      jsc_context_clear_exception(context_);
    }
  }

  double done() {
    JSCValue* value = jsc_context_evaluate(context_, "done", -1);
    const double out = jsc_value_to_double(value);
    g_object_unref(value);
    return out;
  }

 private:
  JSCContext* context_;
};

void calls(benchmark::State& state, bool lumex) {
  const int together = static_cast<int>(state.range(0));
  Context context(lumex);
  const std::string round = "round(" + std::to_string(together) + ")";
  for (auto _ : state) context.run(round);
  if (context.done() != static_cast<double>(state.iterations()) * together) {
    state.SkipWithError("not every call was answered");
  }
  state.SetItemsProcessed(state.iterations() * together);
}

void BM_LumexPageScripts(benchmark::State& state) { calls(state, true); }
BENCHMARK(BM_LumexPageScripts)->Arg(1)->Arg(16);

void BM_FloorRelay(benchmark::State& state) { calls(state, false); }
BENCHMARK(BM_FloorRelay)->Arg(1)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
