/*
 * Starts the heartbeat; a failed start stops the process instead of returning an Error.
 */
#include "app/setup.h"

#include "app/heartbeat.h"

namespace lumex {

Result<void> setup(shell::App& app) {
  start_heartbeat(app.handle());
  return {};
}

}  // namespace lumex
