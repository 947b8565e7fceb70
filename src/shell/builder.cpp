#include "shell/builder.h"

#include <utility>

#include "config/app_context.h"
#include "shell/platform.h"
#include "shell/runtime.h"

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
  auto runtime =
      Runtime::create(std::move(context), ShellParts{setup_, std::move(plugins_), invoke_handler_},
                      platform::application_name());
  if (!runtime) return runtime.error();
  return platform::run(**runtime);
}

}  // namespace lumex::shell
