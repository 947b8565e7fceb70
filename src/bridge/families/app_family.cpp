/*
 * Answers questions about the package, its configuration and the shell by choosing one value per
 * command and resolving the call with it at a single point. An unknown command returns false with
 * the answer untouched.
 */
#include "bridge/families/app_family.h"

#include "bridge/shell_services.h"
#include "config/app_context.h"
#include "config/bundle_type.h"

namespace lumex::bridge {

namespace {

class AppFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "app"; }

  bool handle(CommandCall& call, ShellServices& host) override {
    const AppContext& context = host.context();
    const std::string& command = call.command;
    Json result;
    if (command == "name") {
      result = context.package.name;
    } else if (command == "version") {
      result = context.package.version_text();
    } else if (command == "identifier") {
      result = context.config.identifier;
    } else if (command == "bundle_type") {
      result = std::string(config::bundle_type());
    } else if (command == "shell_version") {
      result = std::string(kShellVersion);
    } else {
      return false;  // register_listener and remove_listener included: no such commands here
    }
    // Answering consumes the answer object, hence the move; the branches above only fill `result`,
    // which keeps it to one answer per call.
    std::move(call.answer).resolve(std::move(result));
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandFamily> make_app_family() { return std::make_unique<AppFamily>(); }

}  // namespace lumex::bridge
