#pragma once
// The seam between the platform-neutral shell and its back-end (src/shell/gtk/ on Linux). The
// back-end turns native signals into calls on PlatformClient and does nothing else.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "bridge/answer.h"
#include "bridge/page_call.h"
#include "config/config_record.h"
#include "shell/menu_model.h"
#include "shell/website_data.h"

namespace lumex::bridge {
class EventHub;
class WebviewPort;
class WindowPort;
}  // namespace lumex::bridge

namespace lumex::shell {

// A borrowed RGBA raster (8 bits per channel, rows without padding).
struct IconRaster {
  const std::uint8_t* rgba = nullptr;
  std::uint32_t width = 0, height = 0;
};

// What the back-end needs of the running shell. All calls come on the main thread.
class PlatformClient {
 public:
  virtual ~PlatformClient() = default;

  virtual const MenuModel& menu() const = 0;
  // The application's identifier: the installed desktop entry and icon are named after it.
  virtual std::string_view identifier() const = 0;
  virtual std::optional<IconRaster> window_icon() const = 0;
  // Where the web views keep cookies, storage and cache.
  virtual WebsiteDataFolders website_data() const = 0;
  // A packaged file served on the asset scheme, or nothing.
  virtual std::optional<std::span<const std::uint8_t>> asset(std::string_view path) const = 0;

  // Called once when the event loop is ready: creates the start-up windows through `create`,
  // then calls the setup callback (a failure of either is a fatal stop).
  using CreateWindow = std::function<Result<void>(const config::WindowSettings&)>;
  virtual void loop_ready(const CreateWindow& create) = 0;

  // Scripts injected, in order, into every page of a web view (top frame, document start).
  virtual std::vector<std::string> page_scripts(std::string_view window,
                                                std::string_view webview) const = 0;
  // The script injected (top frame, document start, before the page scripts) into the bridge's
  // own script world, bridge::kBridgeWorldName; the only holder of the invoke key in the page.
  virtual std::string bridge_world_script() const = 0;
  // The key every page call must carry, for the transports to check before reading a call.
  virtual const std::string& invoke_key() const = 0;

  virtual void webview_created(std::shared_ptr<bridge::WebviewPort> webview,
                               std::shared_ptr<bridge::WindowPort> window) = 0;
  // The web view's main frame committed a new document: everything kept for the page before it
  // (listeners, channel data, close subscription) is dropped.
  virtual void page_committed(const bridge::WebviewPort& webview) = 0;
  // Returns true when no window is left, so the application ends.
  virtual bool window_destroyed(std::string_view label) = 0;
  // The user asked to close a window: true to close it now, false when the close is left to
  // the page.
  virtual bool close_requested(std::string_view label) = 0;

  virtual void dispatch(bridge::PageCall call, bridge::Answer answer) = 0;
  virtual bridge::EventHub& event_hub() = 0;
};

namespace platform {

// Creates the native application and its menu, runs the event loop on the calling thread and
// ends the process with status 0 when the loop ends. Returns only when the native application
// cannot be built.
Result<void> run(PlatformClient& client);

// Runs `fn` on the main (event-loop) thread. Callable from any thread; from the main thread it
// runs at once.
void run_on_main(std::function<void()> fn);

// The running application's name as the system reports it.
std::string application_name();

}  // namespace platform

}  // namespace lumex::shell
