#pragma once
// Events: page and native listeners, and emission to every target or to one target. Callable
// from any thread; script evaluation hops to the main thread through the web-view ports.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "backend/backend_fwd.h"
#include "base/json.h"
#include "base/result.h"
#include "bridge/events/event_target.h"
#include "bridge/page_load.h"

namespace lumex::bridge {

// The detail of the invalid-args error for a bad event name in a page call.
inline constexpr std::string_view kEventNameArgDetail =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
// The error of a native emit with a bad event name (followed by the name).
inline constexpr std::string_view kEventNameEmitError =
    "only alphanumeric, '-', '/', ':', '_' permitted for event names: ";

// Letters and digits of any script, "-", "/", ":" and "_" (valid UTF-8 only).
bool is_valid_event_name(std::string_view name);

// What a native listener receives. The payload is the JSON text, serialised once per emission.
struct NativeEvent {
  std::string_view name;
  EventId id = 0;
  std::string_view payload;
};
using NativeHandler = std::function<void(const NativeEvent&)>;

class EventHub {
 public:
  // Page listeners live in the page loads of `pages` (bridge/page_load.h) and end with them.
  explicit EventHub(PageLoads& pages) : pages_(pages) {}
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  // The next identifier of the process-wide counter shared by page and native listeners.
  static EventId next_event_id();

  // Registers a page listener of the calling page load: sends the page its listen record and
  // keeps the listener; fails when the page load has ended. The caller has validated the name.
  Result<EventId> listen_page(PageLoad& page, std::string_view event, EventTarget target,
                              std::uint32_t handler);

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
  struct NativeListener {
    EventId id;
    std::string event;
    EventTarget target;
    std::shared_ptr<NativeHandler> handler;
  };

  Result<void> emit_impl(std::string_view event, const Json& payload, const TargetFilter* filter);

  PageLoads& pages_;
  mutable std::mutex lock_;
  std::vector<NativeListener> native_;
};

}  // namespace lumex::bridge
