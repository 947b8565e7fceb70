/*
 * Holds the state of a running application and joins the back-end's callbacks to the bridge.
 * create() builds the Runtime and adds the plug-ins; attach() has to supply the back-end before
 * loop_ready() makes the configured windows and then runs the setup function. The back-end reports
 * windows and web views as they come and go, and the lists of them are read and changed under
 * views_lock_, with slower work done on copies after it is released. Requests and messages from
 * pages go to the page transport, while dispatch() hands a finished call to the dispatcher.
 */
#include "shell/runtime.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "backend/keys.h"
#include "base/fatal.h"
#include "bridge/events/channel.h"
#include "bridge/events/window_emitter.h"
#include "bridge/families/channel_data_family.h"
#include "bridge/families/event_family.h"
#include "bridge/invoke_key.h"
#include "bridge/menu/menu_edits.h"
#include "bridge/page_scripts.h"
#include "platform/dirs.h"
#include "shell/menu_actions.h"
#include "shell/page_transport.h"

namespace lumex::shell {

namespace {

// The address a window starts at: its remote address, or its page on the asset scheme.
std::string start_address(const config::WindowSettings& settings) {
  // One leading slash is dropped because the prefix already ends in one: "/index.html" and
  // "index.html" both end up as "://localhost/index.html" after the scheme.
  if (settings.url.kind == config::PageAddress::Kind::App) {
    const std::string& path = settings.url.path;
    return std::string(backend::kAssetScheme) + "://localhost/" +
           (path.starts_with('/') ? path.substr(1) : path);
  }
  return settings.url.url.str();
}

// The main window's size, place and state between starts: the user's state folder (XDG state
// home), since they are neither settings nor data worth a backup. Empty (not kept) on a system
// without one.
std::string window_state_file(std::string_view identifier) {
  const auto folder = platform::directory(platform::Dir::AppState, identifier);
  return folder ? *folder + "/window-state.json" : std::string();
}

// Shared by the two fatal stops in loop_ready(), so a window that cannot be made and a setup
// function that fails report with the same prefix.
std::string setup_failure(std::string_view detail) {
  return "Failed to setup app: " + std::string(detail);
}

}  // namespace

Result<std::shared_ptr<Runtime>> Runtime::create(AppContext context, ShellParts parts,
                                                 std::string_view app_name) {
  auto invoke_key = bridge::make_invoke_key();
  if (!invoke_key) fatal_stop("failed to make the invoke key: " + invoke_key.error().message);

  // Has to come before the Runtime is made: it reads the package and packaging data out of
  // `context`, which the next statement moves away.
  backend::MenuModel menu =
      backend::default_menu(context.package.name, context.package.version_text(), app_name,
                            context.config.packaging.copyright);
  auto runtime = std::make_shared<Runtime>(std::move(context), std::move(*invoke_key), parts.setup,
                                           std::move(menu), parts.invoke_handler);
  // Runs on the Runtime's own context_, since the parameter is moved from by now, and ahead of the
  // plug-ins, which can reach the context through ShellServices.
  runtime->context_.assets.setup();
  if (auto added = runtime->add_plugins(std::move(parts.plugins)); !added) return added.error();
  return runtime;
}

// access_ is built from the member context_, because the parameter of that name has already been
// moved from. The callback given to pages_ uses menu_, which is declared later, so it must not run
// before construction ends. The dispatcher likewise receives *this while the window lists and the
// task pool do not exist yet.
Runtime::Runtime(AppContext context, std::string invoke_key, SetupFn setup, backend::MenuModel menu,
                 bridge::AppCommandHandler invoke_handler)
    : context_(std::move(context)),
      access_(context_.access),
      pages_([this](const bridge::ShownMenu& shown) {
        // A menu bar that still shows the menu of an ended page shows the default menu again.
        const auto window = shown.window.lock();
        // The window may be gone by now, which leaves the weak pointer empty. The comparison keeps
        // a menu that was set in the meantime from being overwritten.
        if (window != nullptr && window->menu() == shown.menu) window->set_menu(default_menu());
      }),
      menu_(std::move(menu)),
      setup_(setup),
      dispatcher_(std::move(invoke_key), *this, invoke_handler) {}

// Stops at the first failure: plug-ins before it stay registered, those after it are not
// initialised, and create() returns the error instead of the Runtime.
Result<void> Runtime::add_plugins(std::vector<std::unique_ptr<Plugin>> plugins) {
  for (auto& plugin : plugins) {
    const auto entry = context_.config.plugins.find(plugin->name());
    const Json settings = entry != context_.config.plugins.end() ? entry->second : Json();
    if (auto ready = plugin->initialize(settings, *this); !ready) {
      return Error{"plugin " + std::string(plugin->name()) +
                   " failed to initialize: " + ready.error().message};
    }
    for (auto& family : plugin->take_families()) dispatcher_.add_family(std::move(family));
    // An empty script is stored too, so plugin_scripts_ stays in step with plugins_, one entry for
    // each.
    plugin_scripts_.push_back(plugin->page_script());
    plugins_.push_back(std::move(plugin));
  }
  return {};
}

// The shared pointer keeps the window object alive for the caller even when window_destroyed()
// drops it from the list right afterwards. The result is null when no window has the label.
std::shared_ptr<backend::WindowPort> Runtime::window(std::string_view label) {
  std::lock_guard lock(views_lock_);
  for (const auto& window : windows_) {
    if (window->label() == label) return window;
  }
  return nullptr;
}

// Returns a copy, so a caller can walk it without the lock while windows come and go.
std::vector<std::shared_ptr<backend::WebviewPort>> Runtime::webviews() {
  std::lock_guard lock(views_lock_);
  return webviews_;
}

void Runtime::run_task(std::function<void()> task) { tasks_.submit(std::move(task)); }

std::optional<Url> Runtime::application_location() const {
  return context_.config.build.frontend_url();
}

std::optional<backend::IconRaster> Runtime::window_icon() const {
  const auto& icon = context_.default_window_icon;
  if (!icon || icon->rgba == nullptr) return std::nullopt;
  // The raster must be exactly four bytes a pixel: 32 by 32 needs 4096. The width is widened to
  // size_t first, so the product is not computed in a narrower type.
  if (icon->size != std::size_t{icon->width} * icon->height * 4) return std::nullopt;
  return backend::IconRaster{icon->rgba, icon->width, icon->height};
}

void Runtime::loop_ready() {
  // Cleared once a window has been described, not once an entry has been seen: if the first entry
  // has `create` off and the second has it on, the second gets the state file.
  bool first = true;
  for (const config::WindowSettings& settings : context_.config.application.windows) {
    if (!settings.create) continue;
    // The web view takes its window's label; the configured size is the web view's area.
    std::vector<std::string> scripts = page_scripts(settings.label, settings.label);
    scripts.emplace_back(backend::history_keys_script());
    backend::WindowSpec spec{settings,
                             settings.label,
                             {static_cast<int>(settings.width), static_cast<int>(settings.height)},
                             start_address(settings),
                             bridge::bridge_world_script(invoke_key()),
                             std::move(scripts),
                             // The main window, the first one the configuration makes, comes
                             // back as the user left it.
                             first ? window_state_file(context_.config.identifier) : std::string()};
    first = false;
    if (auto made = backend_->create_window(spec); !made) {
      fatal_stop(setup_failure(made.error().message));
    }
  }
  if (setup_ == nullptr) return;
  // Runs after the loop above, so the setup function finds the configured windows made.
  // shared_from_this() needs the Runtime to be owned by a shared pointer, as create() arranges.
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
  // Both are needed: the setting turned on and scripts present in the context. Otherwise the field
  // keeps its default.
  if (context_.config.application.global_api && context_.global_api_scripts) {
    settings.global_api_scripts = *context_.global_api_scripts;
  }
  return bridge::page_scripts(settings);
}

void Runtime::page_committed(const std::shared_ptr<backend::WebviewPort>& webview) {
  pages_.committed(webview);
}

void Runtime::page_ended(const backend::WebviewPort& webview) { pages_.ended(webview); }

std::shared_ptr<bridge::PageLoad> Runtime::page_of(
    const std::shared_ptr<backend::WebviewPort>& webview, std::string_view token) {
  return pages_.for_call(webview, token);
}

void Runtime::webview_created(std::shared_ptr<backend::WebviewPort> webview,
                              std::shared_ptr<backend::WindowPort> window) {
  std::lock_guard lock(views_lock_);
  // A null window adds the web view alone and leaves the window list as it is.
  if (window != nullptr) windows_.push_back(std::move(window));
  webviews_.push_back(std::move(webview));
}

std::shared_ptr<backend::MenuNode> Runtime::default_menu() {
  // Each call builds a new tree from menu_, with ids drawn from the bridge's counter.
  return backend::menu_tree(menu_, bridge::next_menu_item_id);
}

// The lists are changed under the lock and the rest happens after it. Ending a page can set off
// the menu callback, and code reached from there may call window() or webviews(), which lock the
// same non-recursive mutex. `gone` keeps the web views alive until their pages have ended, and
// quitting comes last.
void Runtime::window_destroyed(std::string_view label) {
  std::vector<std::shared_ptr<backend::WebviewPort>> gone;
  bool last = false;
  {
    std::lock_guard lock(views_lock_);
    std::erase_if(windows_, [&](const auto& window) { return window->label() == label; });
    std::erase_if(webviews_, [&](const auto& webview) {
      if (webview->window_label() != label) return false;
      gone.push_back(webview);
      return true;
    });
    last = windows_.empty();
  }
  for (const auto& webview : gone) pages_.ended(*webview);
  if (last) backend_->quit();
}

std::unique_ptr<backend::WindowEvents> Runtime::window_events(
    std::shared_ptr<backend::WindowPort> window, std::string webview_label) {
  return std::make_unique<bridge::WindowEmitter>(events_, window->label(),
                                                 std::move(webview_label));
}

void Runtime::come_forward(const std::string& startup_token) {
  std::vector<std::shared_ptr<backend::WindowPort>> windows;
  {
    std::lock_guard lock(views_lock_);
    // Copied so that present() runs without the lock held.
    windows = windows_;
  }
  for (const auto& window : windows) window->present(startup_token);
}

bool Runtime::close_requested(std::string_view label) {
  return bridge::request_close(events_, label);
}

bool Runtime::wants_body(const backend::SchemeRequest& request) const {
  return wants_call_body(request, invoke_key());
}

void Runtime::scheme_request(std::shared_ptr<backend::WebviewPort> from,
                             backend::SchemeRequest request,
                             std::function<void(backend::SchemeResponse)> respond) {
  answer_scheme_request(*this, std::move(from), std::move(request), std::move(respond));
}

void Runtime::script_message(std::shared_ptr<backend::WebviewPort> from, std::string message,
                             std::function<void(std::optional<std::string>)> reply) {
  answer_script_message(*this, std::move(from), std::move(message), std::move(reply));
}

void Runtime::choose_standard(std::string_view label, backend::StandardAction action) {
  // Both ports may be null: the window when the label is unknown, the web view when none belongs
  // to that window. With several web views, the first one registered is taken.
  MenuActionTargets targets{*backend_, menu_.about, window(label), nullptr};
  for (const auto& webview : webviews()) {
    if (webview->window_label() == label) {
      targets.webview = webview;
      break;
    }
  }
  // Qualified because the member function of the same name hides the free one here.
  shell::choose_standard(action, label, targets);
}

void Runtime::dispatch(bridge::PageCall call, bridge::Answer answer) {
  dispatcher_.dispatch(std::move(call), std::move(answer));
}

}  // namespace lumex::shell
