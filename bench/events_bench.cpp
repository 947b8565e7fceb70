// Native cost of events and channels: one heartbeat emission (serialising the payload, selecting
// listeners, building the delivery script) with and without page listeners, and channel sends
// inline and through the stored-data table. Script evaluation itself is the engine's and is
// replaced by a port that only takes the text.
#include <benchmark/benchmark.h>

#include <memory>

#include "backend/backend.h"
#include "bridge/events/channel.h"
#include "bridge/events/event_hub.h"
#include "bridge/page_call.h"
#include "bridge/page_load.h"

namespace {

using namespace lumex;

constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";

class SinkWebview : public backend::WebviewPort {
 public:
  std::string label() const override { return "main"; }
  std::string window_label() const override { return "main"; }
  std::string url() const override { return "http://127.0.0.1/"; }
  void run_in_bridge_world(const std::string& script) override {
    benchmark::DoNotOptimize(script.data());
  }
  std::shared_ptr<backend::WindowPort> window() const override { return nullptr; }
};

// A web view showing one document, with its page load.
struct Shown {
  std::shared_ptr<SinkWebview> webview = std::make_shared<SinkWebview>();
  bridge::PageLoads pages;
  bridge::EventHub hub{pages};
  std::shared_ptr<bridge::PageLoad> page = [this] {
    pages.committed(webview);
    return pages.for_call(webview, kToken);
  }();
};

void BM_HeartbeatNoListener(benchmark::State& state) {
  Shown shown;
  const Json ping("ping");
  for (auto _ : state) benchmark::DoNotOptimize(shown.hub.emit("heartbeat", ping).ok());
}
BENCHMARK(BM_HeartbeatNoListener);

void BM_HeartbeatPageListeners(benchmark::State& state) {
  Shown shown;
  for (int i = 0; i < state.range(0); ++i) {
    shown.page->add_listener("heartbeat",
                             {bridge::EventHub::next_event_id(), bridge::EventTarget::any(), 1});
  }
  const Json ping("ping");
  for (auto _ : state) benchmark::DoNotOptimize(shown.hub.emit("heartbeat", ping).ok());
}
BENCHMARK(BM_HeartbeatPageListeners)->Arg(1)->Arg(16);

void BM_EmitToWindowAmongOtherEvents(benchmark::State& state) {
  Shown shown;
  for (int i = 0; i < 64; ++i) {
    shown.page->add_listener(
        "event-" + std::to_string(i),
        {bridge::EventHub::next_event_id(), bridge::EventTarget::window("main"), 1});
  }
  const Json size = {{"width", 1050}, {"height", 680}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        shown.hub.emit_to(bridge::EventTarget::window("main"), "event-7", size).ok());
  }
}
BENCHMARK(BM_EmitToWindowAmongOtherEvents);

void BM_ChannelSendJson(benchmark::State& state) {
  // Large messages are stored for the page to fetch; each is taken again at once, as the fetch
  // command does, so the table stays small.
  Shown shown;
  const bool stored = state.range(0) + 2 > static_cast<std::int64_t>(bridge::kMaxInlineJson);
  std::uint32_t next = 0;
  bridge::Channel channel(shown.page, 1);
  const Json message(std::string(static_cast<std::size_t>(state.range(0)), 'x'));
  for (auto _ : state) {
    benchmark::DoNotOptimize(channel.send_json(message).ok());
    if (stored) benchmark::DoNotOptimize(shown.page->take_body(next++).has_value());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChannelSendJson)->Arg(64)->Arg(8000)->Arg(65536);

void BM_ChannelSendBytesInline(benchmark::State& state) {
  Shown shown;
  bridge::Channel channel(shown.page, 1);
  const bridge::Bytes message(1000, 0xab);
  for (auto _ : state) benchmark::DoNotOptimize(channel.send_bytes(message).ok());
  state.SetBytesProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ChannelSendBytesInline);

}  // namespace

BENCHMARK_MAIN();
