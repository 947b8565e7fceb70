#pragma once
// The whole contract between the platform-neutral shell and a window back-end (backend/gtk/ on
// Linux; a macOS back-end adds backend/cocoa/ and changes nothing above). A back-end implements
// Backend, WindowPort and WebviewPort, and reports what its toolkit says to Host; it holds no
// policy. Every hook runs on the main (event-loop) thread unless its comment says otherwise; the
// one hop between threads is run_on_main() below, in neutral code, over Backend::post().

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/menu_model.h"
#include "backend/menu_tree.h"
#include "base/result.h"
#include "base/url.h"
#include "config/config_record.h"

namespace lumex::backend {

struct PhysicalPosition {
  int x = 0, y = 0;
};
struct PhysicalSize {
  int width = 0, height = 0;
};
struct Monitor {
  std::string name;
  double scale_factor = 1;
  PhysicalPosition position;
  PhysicalSize size;
  PhysicalPosition work_position;
  PhysicalSize work_size;
};

// A borrowed RGBA raster (8 bits per channel, rows without padding).
struct IconRaster {
  const std::uint8_t* rgba = nullptr;
  std::uint32_t width = 0, height = 0;
};

// The script message channel and the custom schemes every web view gets. The channel is
// registered for the bridge's own script world only, so page scripts and frames cannot post on it.
inline constexpr std::string_view kMessageHandlerName = "lumex";
inline constexpr std::string_view kBridgeWorldName = "lumex-bridge";
// The most a back-end reads of a message or a scheme body.
inline constexpr std::size_t kMaxCallBytes = std::size_t{32} << 20;
inline constexpr std::string_view kBridgeScheme = "bridge";  // page calls (POST)
inline constexpr std::string_view kAssetScheme = "appres";   // the application's packaged files

using Headers = std::vector<std::pair<std::string, std::string>>;
using Bytes = std::vector<std::uint8_t>;

// A request on one of the custom schemes.
struct SchemeRequest {
  std::string scheme;
  std::string method;  // "POST", "GET", or "OPTIONS" for a preflight
  std::string path;    // percent-encoded, as the engine gives it ("/<key>")
  Headers headers;     // as received; names in any case
  Bytes body;          // read only when Host::wants_body() said so, and only up to kMaxCallBytes
  bool body_too_large = false;  // the body was over kMaxCallBytes and was left unread
  std::string origin;  // the Origin header the engine set, or its Referer when Origin is absent
};

struct SchemeResponse {
  int status = 200;
  Headers headers;  // includes Content-Type (set it as the response's type too)
  Bytes body;
};

// A window's flags at one moment, as the system reports them.
struct WindowState {
  bool fullscreen = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool enabled = true;
  bool always_on_top = false;
};

// A native window. Sizes and positions are in physical pixels.
class WindowPort {
 public:
  virtual ~WindowPort() = default;
  virtual std::string label() const = 0;                       // as given in WindowSpec
  virtual std::string title() const = 0;                       // current title
  virtual double scale_factor() const = 0;                     // physical pixels per logical one
  virtual PhysicalPosition inner_position() const = 0;         // content area on the screen
  virtual PhysicalPosition outer_position() const = 0;         // frame on the screen
  virtual PhysicalSize inner_size() const = 0;                 // content area (below any menu bar)
  virtual PhysicalSize outer_size() const = 0;                 // with the frame
  virtual std::string theme() const = 0;                       // "light" or "dark"
  virtual WindowState state() const = 0;                       // its flags, as the system reports
  virtual void toggle_maximize() = 0;                          // maximise, or restore
  virtual void minimize() = 0;                                 // iconify
  virtual void set_fullscreen(bool on) = 0;                    // enter or leave full screen
  virtual void close() = 0;                                    // as if the user closed it
  virtual std::optional<Monitor> current_monitor() const = 0;  // the one the window is on
  virtual std::optional<Monitor> primary_monitor() const = 0;
  virtual std::vector<Monitor> available_monitors() const = 0;
  virtual std::optional<Monitor> monitor_from_point(double x, double y) const = 0;
  virtual PhysicalPosition cursor_position() const = 0;  // pointer on the screen
  // Un-minimises, raises and focuses it; `startup_token` is the desktop's token of the start
  // that asked for it (empty when that start had none).
  virtual void present(std::string_view /*startup_token*/) {}
  // The menu shown as this window's menu bar (the default menu until the page sets another).
  virtual std::shared_ptr<MenuNode> menu() const = 0;
  // Shows `menu` as the menu bar, rendered anew from the tree: also called after the tree changed.
  virtual void set_menu(std::shared_ptr<MenuNode> menu) = 0;
  // Shows `menu` as a context menu at `at` (physical pixels in the content area), or at the
  // pointer when `at` is empty.
  virtual void popup_menu(std::shared_ptr<MenuNode> menu, std::optional<PhysicalPosition> at) = 0;
};

// The editing commands a menu applies to the focused content of a web view.
enum class EditCommand { Undo, Redo, Cut, Copy, Paste, SelectAll };

// A web view inside a window; always owned by a shared pointer.
class WebviewPort : public std::enable_shared_from_this<WebviewPort> {
 public:
  virtual ~WebviewPort() = default;
  virtual std::string label() const = 0;                   // as given in WindowSpec
  virtual std::string window_label() const = 0;            // its window's label
  virtual std::string url() const = 0;                     // top-level address; any thread
  virtual std::shared_ptr<WindowPort> window() const = 0;  // its window
  virtual bool alive() const { return true; }              // false once gone; any thread
  // Runs a script in the bridge's own script world (kBridgeWorldName) of the document shown now:
  // how deliveries reach a page (bridge/page_load.h), never in the page's own world.
  virtual void run_in_bridge_world(const std::string& /*script*/) {}
  virtual void edit(EditCommand /*command*/) {}  // edits the focused content
  // Asks the page (its beforeunload) and closes the window as the user would when it agrees.
  virtual void try_close() {}
  // Position within its window and size. By default the web view fills the window's inner area;
  // a back-end whose web view shares the window overrides these.
  virtual PhysicalPosition position() const { return {}; }
  virtual PhysicalSize size() const;
};

// What the neutral shell decided a new window is: the back-end creates exactly this.
struct WindowSpec {
  const config::WindowSettings& settings;  // title, flags, position, user agent
  std::string webview_label;
  PhysicalSize content_size;              // the web view's area, not counting a menu bar
  std::string start_address;              // loaded once the scripts are in place
  std::string bridge_world_script;        // injected first, into the kBridgeWorldName world
  std::vector<std::string> page_scripts;  // injected in order: top frame, document start
  // Where the window's size, place and state are kept from one start to the next; empty: they
  // are not kept.
  std::string state_file;
};

// Where the web views keep cookies, storage and cache.
struct WebsiteDataFolders {
  std::string data;  // local storage, IndexedDB, ...
  std::string cache;
  std::string cookies;      // an SQLite file
  std::string permissions;  // the user's answers to permission prompts (a JSON file)
};

// Why the application cannot start, told to the user before any window opens: a heading and a
// text that says what is wrong and what to do.
struct StartProblem {
  std::string heading;
  std::string text;
};

// What the back-end reports to the window-shell events of one window.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void created() = 0;                                        // once, after creation
  virtual void resized(PhysicalSize inner) = 0;                      // content area changed
  virtual void moved(PhysicalPosition position) = 0;                 // frame moved
  virtual void focus_changed(bool focused) = 0;                      // gained or lost focus
  virtual void scale_changed(double scale, PhysicalSize inner) = 0;  // moved to another scale
  virtual void theme_changed(std::string_view theme) = 0;            // "light" or "dark"
  virtual void destroyed() = 0;                                      // the window is gone
  virtual void drag_motion(PhysicalPosition position) = 0;           // every move of a drag over it
  virtual void drag_data(std::vector<std::string> paths) = 0;        // the dragged files, once read
  virtual void drag_dropped(PhysicalPosition position) = 0;          // dropped
  virtual void drag_left() = 0;                                      // left with no drop following
};

// What the neutral shell does for the back-end.
class Host {
 public:
  virtual ~Host() = default;
  virtual void loop_ready() = 0;  // the loop runs: start-up work
  // The application's identifier: names its desktop entry, icon and window class.
  virtual std::string_view identifier() const = 0;
  virtual WebsiteDataFolders website_data() const = 0;  // for the one web context
  virtual const MenuModel& menu() const = 0;            // the default menu bar's model
  // A new tree of the default menu, with fresh item ids: a window's menu bar until the page
  // sets another.
  virtual std::shared_ptr<MenuNode> default_menu() = 0;
  // The address the application's own pages lie under (the origin classification's base), when
  // the configuration has one.
  virtual std::optional<Url> application_location() const = 0;
  virtual void choose_standard(std::string_view window, StandardAction action) = 0;  // item chosen
  virtual std::optional<IconRaster> window_icon() const = 0;   // default icon of every window
  virtual bool close_requested(std::string_view window) = 0;   // true: close it now
  virtual void window_destroyed(std::string_view window) = 0;  // gone; the last one ends the loop
  // Every window-shell event of this new window and its web view goes to what this returns.
  virtual std::unique_ptr<WindowEvents> window_events(std::shared_ptr<WindowPort> window,
                                                      std::string webview_label) = 0;
  virtual void webview_created(std::shared_ptr<WebviewPort> webview,
                               std::shared_ptr<WindowPort> window) = 0;  // before its page loads
  // The web view's main frame committed a new document: what the page before it held goes.
  virtual void page_committed(const std::shared_ptr<WebviewPort>& webview) = 0;
  // The web view's document is gone with no successor yet (its web process died): what it held
  // goes.
  virtual void page_ended(const WebviewPort& webview) = 0;
  // Whether to read the body of a custom-scheme request, judged on its headers alone.
  virtual bool wants_body(const SchemeRequest& request) const = 0;
  // A request on a custom scheme; `respond` is called once, on the main thread.
  virtual void scheme_request(std::shared_ptr<WebviewPort> from, SchemeRequest request,
                              std::function<void(SchemeResponse)> respond) = 0;
  // A message posted on the channel; `reply` is called once, on the main thread, with the text
  // to return (as a string) to the bridge world's promise, or with nothing: release the reply
  // unanswered. Of a text longer than kMaxCallBytes characters the back-end copies nothing but its
  // head (at most its first line, without the line feed), which the host refuses as too large.
  virtual void script_message(std::shared_ptr<WebviewPort> from, std::string message,
                              std::function<void(std::optional<std::string>)> reply) = 0;
};

// One window back-end, chosen at build time (LUMEX_BACKEND).
class Backend {
 public:
  virtual ~Backend() = default;
  // Tells the system the application's name, as its desktop entry shows it; called before
  // init(). The system then reports it (application_name()) to menus, the window manager and
  // assistive technologies.
  virtual void set_application_name(std::string_view /*name*/) {}
  // The native application: display connection, custom schemes. Fails with no display.
  virtual Result<void> init(Host& host) = 0;
  virtual void run() = 0;                            // the event loop, until quit()
  virtual void quit() = 0;                           // ends the loop
  virtual void post(std::function<void()> fn) = 0;   // any thread: queue fn on the loop
  virtual std::string application_name() const = 0;  // as the system reports it
  virtual Result<void> create_window(const WindowSpec& spec) = 0;  // window, menu bar, web view
  virtual void show_about(const AboutData& about, std::string_view window) = 0;  // About panel
  // Shows `problem` in a window of its own, with a Quit button, and returns once the user has
  // read it; called in place of init(). False when nothing can be shown (no display).
  virtual bool show_start_problem(const StartProblem& /*problem*/) { return false; }
};

// The chosen back-end (defined in its folder).
std::unique_ptr<Backend> make_backend();

// Makes `backend` the one run_on_main() posts to, and the calling thread the main thread.
void set_main_loop(Backend* backend);
// Runs `fn` on the main thread: at once when called there, else queued. Any thread.
void run_on_main(std::function<void()> fn);

}  // namespace lumex::backend
