#include "shell/runtime.h"

#include <algorithm>
#include <utility>

#include "base/fatal.h"
#include "bridge/families/channel_data_family.h"
#include "bridge/families/event_family.h"
#include "bridge/events/channel.h"
#include "bridge/invoke_key.h"
#include "bridge/page_names.h"
#include "bridge/page_scripts.h"
#include "bridge/webview_port.h"
#include "bridge/window_port.h"

namespace lumex::shell {

namespace {

constexpr std::string_view kCloseRequested = names::kEventCloseRequested;

std::string setup_failure(std::string_view detail) {
  return "Failed to setup app: " + std::string(detail);
}

}  // namespace

Result<std::shared_ptr<Runtime>> Runtime::create(AppContext context, ShellParts parts,
                                                 std::string_view app_name) {
  auto invoke_key = bridge::make_invoke_key();
  if (!invoke_key) fatal_stop("failed to make the invoke key: " + invoke_key.error().message);

  MenuModel menu = default_menu(context.package.name, context.package.version_text(), app_name,
                                context.config.packaging.copyright);
  auto runtime = std::make_shared<Runtime>(std::move(context), std::move(*invoke_key), parts.setup,
                                           std::move(menu), parts.invoke_handler);
  runtime->context_.assets.setup();
  if (auto added = runtime->add_plugins(std::move(parts.plugins)); !added) return added.error();
  return runtime;
}

Runtime::Runtime(AppContext context, std::string invoke_key, SetupFn setup, MenuModel menu,
                 bridge::AppCommandHandler invoke_handler)
    : context_(std::move(context)),
      access_(context_.access),
      menu_(std::move(menu)),
      setup_(setup),
      dispatcher_(std::move(invoke_key), *this, invoke_handler) {
  dispatcher_.add_family(bridge::make_event_family());
  dispatcher_.add_family(bridge::make_channel_data_family());
}

Result<void> Runtime::add_plugins(std::vector<std::unique_ptr<Plugin>> plugins) {
  for (auto& plugin : plugins) {
    const auto entry = context_.config.plugins.find(plugin->name());
    const Json settings = entry != context_.config.plugins.end() ? entry->second : Json();
    if (auto ready = plugin->initialize(settings, *this); !ready) {
      return Error{"plugin " + std::string(plugin->name()) +
                   " failed to initialize: " + ready.error().message};
    }
    for (auto& family : plugin->take_families()) dispatcher_.add_family(std::move(family));
    plugin_scripts_.push_back(plugin->page_script());
    plugins_.push_back(std::move(plugin));
  }
  return {};
}

std::shared_ptr<bridge::WindowPort> Runtime::window(std::string_view label) {
  std::lock_guard lock(views_lock_);
  for (const auto& window : windows_) {
    if (window->label() == label) return window;
  }
  return nullptr;
}

std::vector<std::shared_ptr<bridge::WebviewPort>> Runtime::webviews() {
  std::lock_guard lock(views_lock_);
  return webviews_;
}

void Runtime::run_task(std::function<void()> task) { tasks_.submit(std::move(task)); }

void Runtime::run_on_main(std::function<void()> fn) { platform::run_on_main(std::move(fn)); }

std::optional<IconRaster> Runtime::window_icon() const {
  const auto& icon = context_.default_window_icon;
  if (!icon || icon->rgba == nullptr) return std::nullopt;
  if (icon->size != std::size_t{icon->width} * icon->height * 4) return std::nullopt;
  return IconRaster{icon->rgba, icon->width, icon->height};
}

void Runtime::loop_ready(const CreateWindow& create) {
  for (const config::WindowSettings& settings : context_.config.application.windows) {
    if (!settings.create) continue;
    if (auto made = create(settings); !made) fatal_stop(setup_failure(made.error().message));
  }
  if (setup_ == nullptr) return;
  App app{AppHandle{shared_from_this()}};
  if (auto done = setup_(app); !done) fatal_stop(setup_failure(done.error().message));
}

std::vector<std::string> Runtime::page_scripts(std::string_view window,
                                               std::string_view webview) const {
  bridge::PageScriptSettings settings;
  settings.window_label = window;
  settings.webview_label = webview;
  settings.freeze_object_prototype = context_.config.application.security.freeze_object_prototype;
  settings.plugin_scripts = plugin_scripts_;
  if (context_.config.application.global_api && context_.global_api_scripts) {
    settings.global_api_scripts = *context_.global_api_scripts;
  }
  return bridge::page_scripts(settings);
}

void Runtime::page_committed(const bridge::WebviewPort& webview) {
  events_.page_committed(webview);
  bridge::ChannelDataStore::instance().page_committed(&webview);
}

std::string Runtime::bridge_world_script() const {
  return bridge::bridge_world_script(invoke_key());
}

void Runtime::webview_created(std::shared_ptr<bridge::WebviewPort> webview,
                              std::shared_ptr<bridge::WindowPort> window) {
  std::lock_guard lock(views_lock_);
  if (window != nullptr) windows_.push_back(std::move(window));
  webviews_.push_back(std::move(webview));
}

bool Runtime::window_destroyed(std::string_view label) {
  std::lock_guard lock(views_lock_);
  std::erase_if(windows_, [&](const auto& window) { return window->label() == label; });
  std::erase_if(webviews_, [&](const auto& webview) { return webview->window_label() == label; });
  return windows_.empty();
}

bool Runtime::close_requested(std::string_view label) {
  if (!events_.close_is_subscribed(label)) return true;
  // The page decides: it hears the request and closes the window itself if it wants to.
  const std::string window(label);
  (void)events_.emit_filter(kCloseRequested, Json(), [&window](const bridge::EventTarget& target) {
    using Kind = bridge::EventTarget::Kind;
    return (target.kind == Kind::Window || target.kind == Kind::WebviewWindow) &&
           target.label == window;
  });
  return false;
}

void Runtime::dispatch(bridge::PageCall call, bridge::Answer answer) {
  dispatcher_.dispatch(std::move(call), std::move(answer));
}

}  // namespace lumex::shell
