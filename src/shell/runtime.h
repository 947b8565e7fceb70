#pragma once
// The running shell: the application context, the access-control state, events, windows and web
// views, the task pool and the dispatcher. Platform-neutral; the back-end drives it through
// backend::Host and command families reach it through bridge::ShellServices.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "access/access_state.h"
#include "backend/backend.h"
#include "backend/menu_model.h"
#include "bridge/dispatcher.h"
#include "bridge/events/event_hub.h"
#include "bridge/page_load.h"
#include "bridge/shell_services.h"
#include "config/app_context.h"
#include "shell/builder.h"
#include "shell/task_pool.h"
#include "shell/website_data.h"

namespace lumex::shell {

// What the builder collected, in registration order.
struct ShellParts {
  SetupFn setup = nullptr;
  std::vector<std::unique_ptr<Plugin>> plugins;
  bridge::AppCommandHandler invoke_handler = nullptr;
};

class Runtime final : public bridge::ShellServices,
                      public backend::Host,
                      public std::enable_shared_from_this<Runtime> {
 public:
  // Builds the menu, the access-control state and the dispatcher with the built-in families,
  // then initialises the plug-ins in registration order (an error stops the run). `app_name` is
  // the running application's name as the system reports it.
  static Result<std::shared_ptr<Runtime>> create(AppContext context, ShellParts parts,
                                                 std::string_view app_name);

  Runtime(AppContext context, std::string invoke_key, SetupFn setup, backend::MenuModel menu,
          bridge::AppCommandHandler invoke_handler);

  // bridge::ShellServices
  const AppContext& context() const override { return context_; }
  const access::AccessState& access() const override { return access_; }
  bridge::EventHub& events() override { return events_; }
  std::shared_ptr<backend::WindowPort> window(std::string_view label) override;
  std::vector<std::shared_ptr<backend::WebviewPort>> webviews() override;
  std::shared_ptr<backend::MenuNode> default_menu() override;
  void run_task(std::function<void()> task) override;

  // The back-end that runs the loop; before the first loop_ready().
  void attach(backend::Backend& backend) { backend_ = &backend; }
  // A later start of the application asked this one to show itself: its windows come forward.
  void come_forward(const std::string& startup_token);

  // backend::Host
  void loop_ready() override;
  const backend::MenuModel& menu() const override { return menu_; }
  std::string_view identifier() const override { return context_.config.identifier; }
  backend::WebsiteDataFolders website_data() const override {
    return website_data_folders(context_.config.identifier);
  }
  std::optional<Url> application_location() const override;
  void choose_standard(std::string_view window, backend::StandardAction action) override;
  std::optional<backend::IconRaster> window_icon() const override;
  bool close_requested(std::string_view label) override;
  // Forgets the window and its web views; ends the loop after the last one.
  void window_destroyed(std::string_view label) override;
  std::unique_ptr<backend::WindowEvents> window_events(std::shared_ptr<backend::WindowPort> window,
                                                       std::string webview_label) override;
  void webview_created(std::shared_ptr<backend::WebviewPort> webview,
                       std::shared_ptr<backend::WindowPort> window) override;
  void page_committed(const std::shared_ptr<backend::WebviewPort>& webview) override;
  void page_ended(const backend::WebviewPort& webview) override;
  bool wants_body(const backend::SchemeRequest& request) const override;
  void scheme_request(std::shared_ptr<backend::WebviewPort> from, backend::SchemeRequest request,
                      std::function<void(backend::SchemeResponse)> respond) override;
  void script_message(std::shared_ptr<backend::WebviewPort> from, std::string message,
                      std::function<void(std::optional<std::string>)> reply) override;

  // Scripts injected, in order, into every page of a web view.
  std::vector<std::string> page_scripts(std::string_view window, std::string_view webview) const;
  void dispatch(bridge::PageCall call, bridge::Answer answer);
  // The page load of a call from `webview`'s document `token`, or nothing when that document
  // has been replaced (the call is dropped).
  std::shared_ptr<bridge::PageLoad> page_of(const std::shared_ptr<backend::WebviewPort>& webview,
                                            std::string_view token);
  const std::string& invoke_key() const { return dispatcher_.invoke_key(); }
  // Plug-in scripts in registration order, as the plug-ins gave them (unwrapped).
  const std::vector<std::string>& plugin_scripts() const { return plugin_scripts_; }

 private:
  Result<void> add_plugins(std::vector<std::unique_ptr<Plugin>> plugins);

  AppContext context_;
  access::AccessState access_;
  // What each web view's page holds natively; declared before what refers to it.
  bridge::PageLoads pages_;
  bridge::EventHub events_{pages_};
  backend::MenuModel menu_;
  SetupFn setup_;
  bridge::Dispatcher dispatcher_;
  TaskPool tasks_{2};
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::vector<std::string> plugin_scripts_;

  mutable std::mutex views_lock_;
  std::vector<std::shared_ptr<backend::WindowPort>> windows_;
  std::vector<std::shared_ptr<backend::WebviewPort>> webviews_;
  backend::Backend* backend_ = nullptr;
};

}  // namespace lumex::shell
