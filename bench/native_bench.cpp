// Native cost of one page call: parsing the posted message, dispatching it (invoke key, admission,
// family lookup, handler) and building the reply; and the same for an admitted platform command.
#include <benchmark/benchmark.h>

#include <memory>

#include "access/access_state.h"
#include "app/greet.h"
#include "backend/backend.h"
#include "bridge/dispatcher.h"
#include "bridge/events/event_hub.h"
#include "bridge/page_load.h"
#include "bridge/resources.h"
#include "bridge/shell_services.h"
#include "bridge/transport.h"
#include "config/app_context.h"
#include "config/context_creation.h"

namespace {

using namespace lumex;

// The same key opens every message below and is handed to both the parser and the dispatcher in
// round_trip, so the three uses have to change together.
constexpr const char* kKey = "0123456789abcdefghij";
// Follows the key with no separator between them; in these messages only the address after it is
// closed, by a newline.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

class BenchWebview : public backend::WebviewPort {
 public:
  std::string label() const override { return "main"; }
  std::string window_label() const override { return "main"; }
  // The same address as the one written into each message, since round_trip passes this one to the
  // parser beside the message.
  std::string url() const override { return "https://live.pavin.app/"; }
  std::shared_ptr<backend::WindowPort> window() const override { return nullptr; }
};

class BenchHost : public bridge::ShellServices {
 public:
  // The access data is moved out of context_ into access_, so afterwards it is to be read through
  // access(), not through context().access. This relies on context_ being declared before access_,
  // because members are initialised in declaration order.
  BenchHost() : context_(create_context().value()), access_(std::move(context_.access)) {}
  const AppContext& context() const override { return context_; }
  const access::AccessState& access() const override { return access_; }
  bridge::EventHub& events() override { return hub_; }
  std::shared_ptr<backend::WindowPort> window(std::string_view) override { return nullptr; }
  std::vector<std::shared_ptr<backend::WebviewPort>> webviews() override { return {}; }
  std::shared_ptr<backend::MenuNode> default_menu() override { return nullptr; }
  // Runs the task on the caller's stack before returning, so whatever is handed over here is timed
  // within the same iteration.
  void run_task(std::function<void()> task) override { task(); }

 private:
  AppContext context_;
  access::AccessState access_;
  bridge::PageLoads pages_;
  // Built from pages_, which therefore has to stay declared above it.
  bridge::EventHub hub_{pages_};
};

// Sets up the host, dispatcher and web view once, outside the timing, then parses, dispatches and
// answers the same message in each iteration. The message must be one the parser accepts, as its
// result is used unchecked.
void round_trip(benchmark::State& state, const std::string& message) {
  BenchHost host;
  bridge::Dispatcher dispatcher(kKey, host, &handle_app_command);
  auto webview = std::make_shared<BenchWebview>();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Parsed anew each time because dispatch consumes the call.
    auto call = bridge::call_from_message(message, webview->url(), kKey);
    call->webview = webview;
    // The callback holds a reference to the local byte count, so it has to run before round_trip
    // returns.
    dispatcher.dispatch(std::move(*call), bridge::Answer([&](std::optional<bridge::Reply> r) {
                          bytes += bridge::message_reply(*r).size();
                        }));
  }
  // Using the summed reply sizes keeps the compiler from dropping the work that built the replies.
  benchmark::DoNotOptimize(bytes);
}

void BM_GreetMessage(benchmark::State& state) {
  round_trip(state, std::string(kKey) + std::string(kToken) + "https://live.pavin.app/\n" +
                        R"({"cmd":"greet","callback":1,"error":2,"payload":{"name":"bench"},)" +
                        R"("headers":[],"bytes":false})");
}
BENCHMARK(BM_GreetMessage);

// A greet whose name is 1 MB: what reading, answering and writing a large argument costs.
void BM_GreetMegabyte(benchmark::State& state) {
  // The name is 1 << 20 = 1048576 characters; the message is put together before the loop, so
  // building it is not timed.
  round_trip(state, std::string(kKey) + std::string(kToken) + "https://live.pavin.app/\n" +
                        R"({"cmd":"greet","callback":1,"error":2,"payload":{"name":")" +
                        std::string(1 << 20, 'x') + R"("},"headers":[]})");
}
BENCHMARK(BM_GreetMegabyte)->Unit(benchmark::kMillisecond);

void BM_AdmittedPlatformCommand(benchmark::State& state) {
  round_trip(state, std::string(kKey) + std::string(kToken) + "https://live.pavin.app/\n" +
                        R"({"cmd":"plugin:app|version","callback":1,"error":2,)" +
                        R"("payload":{},"headers":[],"bytes":false})");
}
BENCHMARK(BM_AdmittedPlatformCommand);

}  // namespace

BENCHMARK_MAIN();
