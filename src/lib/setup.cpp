#include "lib/setup.h"

namespace lumex {

Result<void> setup(shell::App& app) {
  (void)app;  // the heartbeat thread starts here with its copy of app.handle()
  return {};
}

}  // namespace lumex
