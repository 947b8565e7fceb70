#include "bridge/dispatcher.h"

#include <cstdio>
#include <exception>

#include "access/origin.h"
#include "backend/backend.h"
#include "bridge/command_key.h"
#include "bridge/errors.h"
#include "bridge/families/builtin_families.h"
#include "bridge/invoke_key.h"
#include "bridge/shell_services.h"
#include "bridge/transport.h"
#include "config/app_context.h"

namespace lumex::bridge {

namespace {

// Keys of any length and content arrive here from foreign frames: the line shows a bounded,
// escaped form so it stays one line.
void report_wrong_key(std::string_view received) {
  constexpr std::size_t kShown = 64;
  std::string shown(received.substr(0, kShown));
  std::string text = to_json_text(Json(shown));
  std::fprintf(stderr, "lumex: dropped a page call with a wrong invoke key: %s%s\n", text.c_str(),
               received.size() > kShown ? "..." : "");
}

// An exception becomes a rejection only while the answer is still pending, because the handler may
// have answered or moved it into a task before throwing.
template <class Handler>
void run_guarded(CommandCall& call, Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    if (call.answer.pending()) std::move(call.answer).reject(errors::internal_failure(e.what()));
  } catch (...) {
    if (call.answer.pending()) std::move(call.answer).reject(errors::internal_failure("unknown"));
  }
}

}  // namespace

Dispatcher::Dispatcher(std::string invoke_key, ShellServices& host, AppCommandHandler app_handler)
    : invoke_key_(std::move(invoke_key)), host_(host), app_handler_(app_handler) {
  for (auto& family : builtin_families()) add_family(std::move(family));
}

void Dispatcher::add_family(std::unique_ptr<CommandFamily> family) {
  // The name is copied before the family is moved, as the view may point into the family object.
  std::string name(family->name());
  families_[std::move(name)] = std::move(family);
}

void Dispatcher::dispatch(PageCall call, Answer answer) {
  if (!invoke_keys_equal(call.invoke_key, invoke_key_)) {
    report_wrong_key(call.invoke_key);
    std::move(answer).drop();
    return;
  }

  const CommandKey key = split_command_key(call.key);
  std::vector<access::AclEntry> admitted;
  const access::AccessState& access = host_.access();
  const bool checked = key.platform ? call.key != kChannelFetchKey : access.app_permissions();
  if (checked) {
    const access::Origin origin =
        access::classify_origin(call.url, host_.context().config.build.frontend_url());
    std::string window_label, webview_label;
    if (call.webview) {
      window_label = call.webview->window_label();
      webview_label = call.webview->label();
    }
    auto entries = access.resolve(call.key, window_label, webview_label, origin);
    if (!entries) {
      std::move(answer).reject(errors::not_allowed(call.key));
      return;
    }
    admitted = std::move(*entries);
  }

  CommandCall command{.key = call.key,
                      .command = std::string(key.command),
                      .payload = std::move(call.payload),
                      .headers = std::move(call.headers),
                      .acl = std::move(admitted),
                      .webview = std::move(call.webview),
                      .answer = std::move(answer),
                      .page = std::move(call.page)};

  if (key.platform) {
    auto family = families_.find(key.family);
    if (family == families_.end()) {
      std::move(command.answer).reject(errors::plugin_not_found(key.family));
      return;
    }
    bool known = false;
    run_guarded(command, [&] { known = family->second->handle(command, host_); });
    if (!known && command.answer.pending()) {
      std::move(command.answer).reject(errors::command_not_found(command.command));
    }
    return;
  }

  bool known = false;
  if (app_handler_ != nullptr) run_guarded(command, [&] { known = app_handler_(command); });
  if (!known && command.answer.pending()) {
    std::move(command.answer).reject(errors::command_not_found(command.key));
  }
}

}  // namespace lumex::bridge
