/*
 * Runs one stored callback when the engine's network process ends, keeping at most one watch,
 * which a refresh arms if none stands.
 */
#include "backend/gtk/network_process_watch.h"

#include <utility>

#include "platform/child_process.h"

namespace lumex::backend::gtk {

namespace {

constexpr const char* kNetworkProcess = "WebKitNetworkProcess";

struct NetworkWatch {
  std::function<void()> ended;
  unsigned watch = 0;
};

NetworkWatch& state() {
  static NetworkWatch watch;
  return watch;
}

}  // namespace

void watch_network_process(std::function<void()> ended) {
  state().ended = std::move(ended);
  refresh_network_watch();
}

void refresh_network_watch() {
  NetworkWatch& self = state();
  if (self.watch != 0 || !self.ended) return;
  const auto pid = platform::find_child_process(kNetworkProcess);
  if (!pid) return;
  self.watch = platform::watch_process_end(*pid, [] {
    // Zeroed before the callback, so that a refresh made inside it can arm the next watch.
    state().watch = 0;
    state().ended();
  });
}

}  // namespace lumex::backend::gtk
