#pragma once
// Assembles the window shell: defaults, setup callback, plug-ins (in registration order), the
// application command handler; then runs it with the application context.

#include <memory>
#include <vector>

#include "base/result.h"
#include "bridge/command_family.h"
#include "shell/app_handle.h"
#include "shell/plugin.h"

namespace lumex {
struct AppContext;
}

namespace lumex::shell {

using SetupFn = Result<void> (*)(App& app);

class Builder {
 public:
  // The shell's defaults: no menu given (so the default menu is built), no window before the
  // event loop is ready.
  Builder();

  Builder& setup(SetupFn fn);
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& invoke_handler(bridge::AppCommandHandler handler);

  // Builds the application and runs the event loop on the calling thread. Returns an error only
  // when building fails; otherwise, once the loop ends, ends the process with status 0 without
  // running destructors (threads such as the heartbeat's are never joined).
  Result<void> run(AppContext&& context) &&;

  const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }

 private:
  SetupFn setup_ = nullptr;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  bridge::AppCommandHandler invoke_handler_ = nullptr;
};

}  // namespace lumex::shell
