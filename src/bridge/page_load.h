#pragma once
// A page load: one document in a web view's main frame, from the commit that brought it until the
// next commit, the death of its web process, or the end of its web view. Everything the native
// side made for that document belongs to its PageLoad and ends with it:
// - its event listeners (the close-request subscription among them),
// - the bodies of its large channel messages until it fetches them,
// - the images and menus it holds by resource id,
// - the menus it put into menu bars (the windows show the default menu again).
// Deliveries into the page (events, listen records, channel messages and so menu activations)
// go through PageLoad::deliver(), which addresses them to the document's own token: the bridge's
// script world of any other document drops them unseen, and an ended page load sends nothing.
//
// The token is chosen by the bridge world of each document (page scripts cannot read it) and
// travels with every call; PageLoads::for_call() ties a call to its page load, or tells the
// caller to drop a call from a document that is gone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/backend_fwd.h"
#include "bridge/events/event_target.h"
#include "bridge/page_call.h"
#include "bridge/resources.h"

namespace lumex::bridge {

// A page listener: the event id, whom it listens as, and the page callback that runs it.
struct PageListener {
  EventId id = 0;
  EventTarget target;
  std::uint32_t handler = 0;
};

// A menu that a page put into a window's menu bar (or into every window's, as the app menu).
struct ShownMenu {
  std::weak_ptr<backend::WindowPort> window;
  std::shared_ptr<backend::MenuNode> menu;
};

class PageLoad : public std::enable_shared_from_this<PageLoad> {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a large channel message waits for the page to fetch it.
  static constexpr Clock::duration kBodyLifetime = std::chrono::seconds(60);

  PageLoad(const std::shared_ptr<backend::WebviewPort>& webview, std::string token);
  PageLoad(const PageLoad&) = delete;
  PageLoad& operator=(const PageLoad&) = delete;

  std::shared_ptr<backend::WebviewPort> webview() const { return webview_.lock(); }
  std::string token() const;
  bool ended() const;

  // Sends a delivery text (see bridge/delivery.h) to this document only. Any thread; false once
  // the page load has ended or its web view is gone.
  bool deliver(std::string text);

  ResourceTable& resources() { return resources_; }

  void add_listener(std::string_view event, PageListener listener);
  void remove_listener(std::string_view event, EventId id);
  // The ids of the listeners of `event` whose target kind is Any or passes `filter` (perhaps
  // none); nothing when the page does not listen to `event` at all.
  std::optional<std::vector<EventId>> listeners(std::string_view event,
                                                const TargetFilter* filter) const;
  bool has_listener(std::string_view event, const TargetFilter& filter) const;

  // Keeps a large channel message body until the page fetches it; nothing once ended.
  std::optional<std::uint32_t> store_body(Payload body, Clock::time_point now = Clock::now());
  std::optional<Payload> take_body(std::uint32_t id, Clock::time_point now = Clock::now());
  std::size_t stored_bodies() const;

  // Records a menu this page put into a menu bar; it goes when the page does.
  void showed_menu(ShownMenu shown);

 private:
  friend class PageLoads;
  struct StoredBody {
    Payload body;
    Clock::time_point stored;
  };

  // Ends the page load: everything it held is released (outside the lock, since a menu may hold
  // a channel that sends its end marker); returns the menus it left in menu bars.
  std::vector<ShownMenu> end();
  void adopt_token(std::string token);

  std::weak_ptr<backend::WebviewPort> webview_;
  mutable std::mutex lock_;
  std::string token_;
  bool ended_ = false;
  bool commit_seen_ = false;
  std::map<std::string, std::vector<PageListener>, std::less<>> listeners_;
  std::map<std::uint32_t, StoredBody> bodies_;
  std::uint32_t next_body_ = 0;
  std::vector<ShownMenu> shown_menus_;
  ResourceTable resources_;
};

// The resource table of a call's page load; for a call with none, an empty table that keeps
// nothing (every look-up fails with the not-found text).
ResourceTable& resources_of(const std::shared_ptr<PageLoad>& page);

// The current page load of every web view. Main thread for the lifecycle hooks; any thread for
// the queries.
class PageLoads {
 public:
  // What to do with a menu that an ended page left in a menu bar (show the default menu again).
  using MenuLeft = std::function<void(const ShownMenu&)>;
  explicit PageLoads(MenuLeft menu_left = nullptr);

  // The web view's main frame committed a new document: the page load before it ends.
  void committed(const std::shared_ptr<backend::WebviewPort>& webview);
  // The web view's document is gone without a successor yet (its web process died) or the web
  // view itself is gone: its page load ends.
  void ended(const backend::WebviewPort& webview);
  // The page load of a call from the document with `token`; nothing when that document has been
  // replaced already (its call is dropped).
  std::shared_ptr<PageLoad> for_call(const std::shared_ptr<backend::WebviewPort>& webview,
                                     std::string_view token);
  std::shared_ptr<PageLoad> current(const backend::WebviewPort& webview) const;
  // Every live page load, for event delivery.
  std::vector<std::shared_ptr<PageLoad>> all() const;

 private:
  struct WebviewPages {
    std::shared_ptr<PageLoad> current;
    std::vector<std::string> ended_tokens;  // the last few, to drop late calls of gone documents
  };
  void end_current(WebviewPages& slot, std::vector<ShownMenu>& left);
  void release(std::vector<ShownMenu> left);

  MenuLeft menu_left_;
  mutable std::mutex lock_;
  std::map<const backend::WebviewPort*, WebviewPages> slots_;
};

}  // namespace lumex::bridge
