#pragma once
// Events: page and native listeners, and emission to every target or to one target. Callable
// from any thread; script evaluation hops to the main thread through the web-view ports.
// (Skeleton: the events work fills this in.)

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace lumex::bridge {

struct EventTarget {
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
  Kind kind = Kind::Any;
  std::string label;  // for AnyLabel, Window, Webview, WebviewWindow
};

class EventHub {
 public:
  Result<void> emit(std::string_view event, const Json& payload);
  Result<void> emit_to(const EventTarget& target, std::string_view event, const Json& payload);
  // True when a page listener of "native://close-requested" targets this window as a "Window" or
  // "WebviewWindow": the shell then cancels the close and only emits the event.
  bool close_is_subscribed(std::string_view window_label) const;
};

}  // namespace lumex::bridge
