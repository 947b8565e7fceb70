#pragma once
// The heartbeat: a detached thread that emits "heartbeat" with the payload "ping" to every target,
// at once and then one second after each emission, for as long as the process lives.

#include "shell/app_handle.h"

namespace lumex {

inline constexpr std::string_view kHeartbeatEvent = "heartbeat";
inline constexpr std::string_view kHeartbeatPayload = "ping";

// Starts the thread with its own copy of the handle; a thread that cannot start is a fatal stop.
void start_heartbeat(const shell::AppHandle& handle);

}  // namespace lumex
