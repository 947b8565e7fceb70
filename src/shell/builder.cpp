#include "shell/builder.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "backend/backend.h"
#include "config/app_context.h"
#include "platform/instance.h"
#include "shell/runtime.h"
#include "shell/single_instance.h"

namespace lumex::shell {

Builder::Builder() = default;

Builder& Builder::setup(SetupFn fn) {
  setup_ = fn;
  return *this;
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(bridge::AppCommandHandler handler) {
  invoke_handler_ = handler;
  return *this;
}

Result<void> Builder::run(AppContext&& context) && {
  // One program per user and website data: a later start hands over to the running one and
  // ends here with status 0, before it opens the display or touches the data.
  const StartDecision start = claim_instance(context.config.identifier, context.package.name);
  if (!start.message.empty()) std::fputs(start.message.c_str(), stderr);
  if (!start.run) return {};

  std::unique_ptr<backend::Backend> backend = backend::make_backend();
  // The name people know the application by, which its desktop entry shows as well.
  backend->set_application_name(context.package.name);
  auto runtime =
      Runtime::create(std::move(context), ShellParts{setup_, std::move(plugins_), invoke_handler_},
                      backend->application_name());
  if (!runtime) return runtime.error();
  if (auto ready = backend->init(**runtime); !ready) return ready;
  (*runtime)->attach(*backend);
  platform::accept_handovers((*runtime)->identifier(), [held = std::weak_ptr<Runtime>(*runtime)](
                                                           const std::string& startup_token) {
    if (auto running = held.lock()) running->come_forward(startup_token);
  });
  backend::set_main_loop(backend.get());
  backend->run();
  // Threads that outlive the loop (the heartbeat, the task pool) are never joined: end here
  // without running destructors under their feet.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace lumex::shell
