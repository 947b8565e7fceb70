#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/greet.h"
#include "app/setup.h"
#include "base/fatal.h"
#include "bridge/page_scripts.h"
#include "config/context_creation.h"
#include "opening/plugins.h"
#include "platform/translation.h"
#include "shell/builder.h"

namespace lumex {

namespace {

// Builds the context on the calling thread. On failure this thread writes its own report (which
// names it) and returns nothing.
std::optional<AppContext> create_context_reporting() {
  try {
    auto context = create_context();
    if (context) {
      if (context->global_api_scripts) *context->global_api_scripts = bridge::global_api_scripts();
      return std::move(*context);
    }
    write_fatal_report(context.error().message);
  } catch (const std::exception& failure) {
    write_fatal_report(failure.what());
  }
  return std::nullopt;
}

}  // namespace

void run() {
  // Before anything is built, so that every text of lumex's own is in the user's language.
  platform::start_translations();
  shell::Builder builder;
  builder.setup(setup);
  builder.plugin(opening::make_shell_plugin());
  builder.plugin(opening::make_opener_plugin(/*open_links_on_click=*/true));
  builder.invoke_handler(handle_app_command);

  std::optional<AppContext> context;
  auto started = run_on_context_thread([&context] { context = create_context_reporting(); });
  if (!started) fatal_stop("unable to create thread with 8MiB stack: " + started.error().message);
  if (!context) {
    constexpr std::string_view kLine = "generated application context failed during its creation\n";
    std::fwrite(kLine.data(), 1, kLine.size(), stderr);
    std::fflush(stderr);
    std::_Exit(kFatalExitStatus);
  }

  auto ran = std::move(builder).run(std::move(*context));
  if (!ran) fatal_stop("failed to run application: " + ran.error().message);
}

}  // namespace lumex
