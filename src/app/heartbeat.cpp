#include "app/heartbeat.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "base/fatal.h"

namespace lumex {

namespace {

[[noreturn]] void beat(shell::AppHandle handle) {
  const Json payload(kHeartbeatPayload);
  for (;;) {
    // A failed emission (a page being replaced) changes nothing: the next beat follows.
    (void)handle.emit(kHeartbeatEvent, payload);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

}  // namespace

void start_heartbeat(const shell::AppHandle& handle) {
  try {
    std::thread(beat, handle).detach();
  } catch (const std::system_error& e) {
    fatal_stop(std::string("failed to spawn thread: ") + e.what());
  }
}

}  // namespace lumex
