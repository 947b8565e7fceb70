/*
 * Configures the window shell, then builds the application context on a separate thread and hands
 * it to the shell on the calling thread. The context travels through an optional that the worker
 * fills and run() reads only after the join, so it needs no lock. A thread that can't start, an
 * empty context and a failed shell run are reported separately.
 */
#include "lib/run.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "base/fatal.h"
#include "config/context_creation.h"
#include "lib/greet.h"
#include "lib/setup.h"
#include "bridge/page_scripts.h"
#include "opening/plugins.h"
#include "shell/builder.h"

namespace lumex {

namespace {

void* thread_entry(void* work) {
  // Named before anything else runs, so every report from this thread carries the name.
  pthread_setname_np(pthread_self(), std::string(kContextThreadName).c_str());
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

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
    // A std::exception leaving the thread's start function would call std::terminate, so it ends
    // here as a report and an empty result.
    write_fatal_report(failure.what());
  }
  return std::nullopt;
}

}  // namespace

// Returns only after the join, so `work` and whatever it captures by reference need to live just
// as long as this call.
Result<void> run_on_context_thread(const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (int err = pthread_attr_init(&attributes); err != 0) return Error{std::strerror(err)};
  int err = pthread_attr_setstacksize(&attributes, kContextThreadStackSize);
  pthread_t thread;
  // pthread calls return their error code instead of setting errno. A rejected stack size skips
  // the creation, and `err` still holds the cause for the message below.
  if (err == 0)
    err = pthread_create(&thread, &attributes, thread_entry,
                         const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  if (err != 0) return Error{std::strerror(err)};
  pthread_join(thread, nullptr);
  return {};
}

void run() {
  shell::Builder builder;
  builder.setup(setup);
  builder.plugin(opening::make_shell_plugin());
  builder.plugin(opening::make_opener_plugin(/*open_links_on_click=*/true));
  builder.invoke_handler(handle_app_command);

  std::optional<AppContext> context;
  auto started = run_on_context_thread([&context] { context = create_context_reporting(); });
  if (!started) fatal_stop("unable to create thread with 8MiB stack: " + started.error().message);
  // The thread ran but left no context. _exit skips exit handlers, static destructors and stdio
  // flushing, hence the explicit fflush before it.
  if (!context) {
    constexpr std::string_view kLine = "generated application context failed during its creation\n";
    std::fwrite(kLine.data(), 1, kLine.size(), stderr);
    std::fflush(stderr);
    _exit(kFatalExitStatus);
  }

  auto ran = std::move(builder).run(std::move(*context));
  if (!ran) fatal_stop("failed to run application: " + ran.error().message);
}

}  // namespace lumex
