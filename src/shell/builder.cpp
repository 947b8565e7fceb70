#include "shell/builder.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "backend/backend.h"
#include "base/fatal.h"
#include "config/app_context.h"
#include "platform/folder_check.h"
#include "platform/instance.h"
#include "shell/runtime.h"
#include "shell/single_instance.h"
#include "shell/storage_check.h"
#include "shell/website_data.h"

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
  if (!start.failed && !start.message.empty()) std::fputs(start.message.c_str(), stderr);
  if (!start.run && !start.failed) return {};

  std::unique_ptr<backend::Backend> backend = backend::make_backend();
  // The name people know the application by, which its desktop entry shows as well.
  backend->set_application_name(context.package.name);

  // Data that could not be kept must not look kept: such a start says what is wrong, in a window
  // and on the standard error stream, and ends as a failed start. An unusable folder explains a
  // lock that could not be had as well, so it is told first.
  std::optional<backend::StartProblem> problem =
      storage_problem(context.package.name, website_data_folders(context.config.identifier),
                      platform::make_writable_folder);
  if (!problem && start.failed) problem = lock_problem(context.package.name, start.message);
  if (problem) {
    const std::string line = problem->text + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    backend->show_start_problem(*problem);
    std::_Exit(kFatalExitStatus);
  }
  auto runtime =
      Runtime::create(std::move(context), ShellParts{setup_, std::move(plugins_), invoke_handler_},
                      backend->application_name());
  if (!runtime) return runtime.error();
  if (auto ready = backend->init(**runtime); !ready) return ready;
  (*runtime)->attach(*backend);
  // The end of the session (its bus closing) ends the application as Quit does.
  platform::accept_handovers(
      (*runtime)->identifier(),
      [held = std::weak_ptr<Runtime>(*runtime)](const std::string& startup_token) {
        if (auto running = held.lock()) running->come_forward(startup_token);
      },
      [loop = backend.get()] { loop->quit(); });
  backend::set_main_loop(backend.get());
  backend->run();
  // Threads that outlive the loop (the heartbeat, the task pool) are never joined: end here
  // without running destructors under their feet.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace lumex::shell
