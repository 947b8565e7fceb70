// Native cost of events and channels: one heartbeat emission (serialising the payload, selecting
// listeners, building the delivery script) with and without page listeners, and channel sends
// inline and through the stored-data table. Script evaluation itself is the engine's and is
// replaced by a port that only takes the text.
#include <benchmark/benchmark.h>

#include <memory>

#include "bridge/events/channel.h"
#include "bridge/events/event_hub.h"
#include "bridge/page_call.h"
#include "bridge/ports.h"

namespace {

using namespace lumex;

class SinkWebview : public bridge::WebviewPort {
 public:
  std::string label() const override { return "main"; }
  std::string window_label() const override { return "main"; }
  std::string url() const override { return "http://127.0.0.1/"; }
  bool evaluate(std::string script) override {
    benchmark::DoNotOptimize(script.data());
    return true;
  }
  std::shared_ptr<bridge::WindowPort> window() const override { return nullptr; }
};

void BM_HeartbeatNoListener(benchmark::State& state) {
  bridge::EventHub hub;
  const Json ping("ping");
  for (auto _ : state) benchmark::DoNotOptimize(hub.emit("heartbeat", ping).ok());
}
BENCHMARK(BM_HeartbeatNoListener);

void BM_HeartbeatPageListeners(benchmark::State& state) {
  bridge::EventHub hub;
  auto webview = std::make_shared<SinkWebview>();
  for (int i = 0; i < state.range(0); ++i) {
    hub.add_page_listener(webview, "heartbeat", bridge::EventHub::next_event_id(),
                          bridge::EventTarget::any(), 1);
  }
  const Json ping("ping");
  for (auto _ : state) benchmark::DoNotOptimize(hub.emit("heartbeat", ping).ok());
}
BENCHMARK(BM_HeartbeatPageListeners)->Arg(1)->Arg(16);

void BM_EmitToWindowAmongOtherEvents(benchmark::State& state) {
  bridge::EventHub hub;
  auto webview = std::make_shared<SinkWebview>();
  for (int i = 0; i < 64; ++i) {
    hub.add_page_listener(webview, "event-" + std::to_string(i), bridge::EventHub::next_event_id(),
                          bridge::EventTarget::window("main"), 1);
  }
  const Json size = {{"width", 1050}, {"height", 680}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        hub.emit_to(bridge::EventTarget::window("main"), "event-7", size).ok());
  }
}
BENCHMARK(BM_EmitToWindowAmongOtherEvents);

void BM_ChannelSendJson(benchmark::State& state) {
  // Large messages are stored for the page to fetch; each is taken again at once, as the fetch
  // command does, so the table stays small.
  auto& store = bridge::ChannelDataStore::instance();
  const bool stored = state.range(0) + 2 > static_cast<std::int64_t>(bridge::kMaxInlineJson);
  auto webview = std::make_shared<SinkWebview>();
  std::uint32_t next = *store.store(bridge::Bytes{}, webview.get(), 0) + 1;
  (void)store.take(next - 1, webview.get());
  bridge::Channel channel(webview, 1);
  const Json message(std::string(static_cast<std::size_t>(state.range(0)), 'x'));
  for (auto _ : state) {
    benchmark::DoNotOptimize(channel.send_json(message).ok());
    if (stored) benchmark::DoNotOptimize(store.take(next++, webview.get()).has_value());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChannelSendJson)->Arg(64)->Arg(8000)->Arg(65536);

void BM_ChannelSendBytesInline(benchmark::State& state) {
  bridge::Channel channel(std::make_shared<SinkWebview>(), 1);
  const bridge::Bytes message(1000, 0xab);
  for (auto _ : state) benchmark::DoNotOptimize(channel.send_bytes(message).ok());
  state.SetBytesProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ChannelSendBytesInline);

}  // namespace

BENCHMARK_MAIN();
