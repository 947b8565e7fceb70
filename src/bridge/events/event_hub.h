#pragma once
// Events: page and native listeners, and emission to every target or to one target. Callable
// from any thread; script evaluation hops to the main thread through the web-view ports.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "bridge/port_names.h"

namespace lumex::bridge {

using EventId = std::uint32_t;

// The detail of the invalid-args error for a bad event name in a page call.
inline constexpr std::string_view kEventNameArgDetail =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
// The error of a native emit with a bad event name (followed by the name).
inline constexpr std::string_view kEventNameEmitError =
    "only alphanumeric, '-', '/', ':', '_' permitted for event names: ";

// Letters and digits of any script, "-", "/", ":" and "_" (valid UTF-8 only).
bool is_valid_event_name(std::string_view name);

struct EventTarget {
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
  Kind kind = Kind::Any;
  std::string label;  // for AnyLabel, Window, Webview, WebviewWindow

  static EventTarget any() { return {}; }
  static EventTarget any_label(std::string l) { return {Kind::AnyLabel, std::move(l)}; }
  static EventTarget app() { return {Kind::App, {}}; }
  static EventTarget window(std::string l) { return {Kind::Window, std::move(l)}; }
  static EventTarget webview(std::string l) { return {Kind::Webview, std::move(l)}; }
  static EventTarget webview_window(std::string l) { return {Kind::WebviewWindow, std::move(l)}; }

  friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

// {"kind": ..., "label": ...} (no label for Any and App).
Json to_json(const EventTarget& target);
// Reads a target object; fails with a reader-style detail for an unknown kind, a missing or
// non-string label, or a value that is not an object.
Result<EventTarget> event_target_from_json(const Json& value);

// What a native listener receives. The payload is the JSON text, serialised once per emission.
struct NativeEvent {
  std::string_view name;
  EventId id = 0;
  std::string_view payload;
};
using NativeHandler = std::function<void(const NativeEvent&)>;

// Decides which listener targets an emission reaches; kind Any always passes.
using TargetFilter = std::function<bool(const EventTarget&)>;

class EventHub {
 public:
  EventHub() = default;
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  // The next identifier of the process-wide counter shared by page and native listeners.
  static EventId next_event_id();

  // Page listeners, recorded per web view and event name. The caller has validated the name and
  // evaluated the listen script in that web view.
  void add_page_listener(const std::shared_ptr<WebviewPort>& webview, std::string_view event,
                         EventId id, EventTarget target, std::uint32_t handler);
  void remove_page_listener(const WebviewPort& webview, std::string_view event, EventId id);
  // The web view's main frame committed a new document: its page's listeners are gone with it.
  void page_committed(const WebviewPort& webview);

  // Native listeners (fail with the emit error text for a bad name).
  Result<EventId> listen(std::string_view event, EventTarget target, NativeHandler handler);
  void unlisten(EventId id);

  Result<void> emit(std::string_view event, const Json& payload);
  Result<void> emit_to(const EventTarget& target, std::string_view event, const Json& payload);
  // Emits to the listeners whose target is kind Any or passes `filter`.
  Result<void> emit_filter(std::string_view event, const Json& payload, const TargetFilter& filter);

  // True when a live page listens for `event` with a target that passes `filter`.
  bool has_page_listener(std::string_view event, const TargetFilter& filter) const;

 private:
  struct PageListener {
    EventId id;
    EventTarget target;
    std::uint32_t handler;
  };
  struct WebviewListeners {
    std::weak_ptr<WebviewPort> webview;
    std::map<std::string, std::vector<PageListener>, std::less<>> by_event;
  };
  struct NativeListener {
    EventId id;
    std::string event;
    EventTarget target;
    std::shared_ptr<NativeHandler> handler;
  };

  Result<void> emit_impl(std::string_view event, const Json& payload, const TargetFilter* filter);
  void prune_locked();

  mutable std::mutex lock_;
  std::vector<WebviewListeners> page_;
  std::vector<NativeListener> native_;
};

}  // namespace lumex::bridge
