#pragma once
// Whom an event is for, as listeners and emitters name it.

#include <cstdint>
#include <functional>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace lumex::bridge {

using EventId = std::uint32_t;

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

// Decides which listener targets an emission reaches; kind Any always passes.
using TargetFilter = std::function<bool(const EventTarget&)>;

// Whether a listener whose target is `listener` hears an emit to `emitted`. A listener of kind Any
// hears every emit, and every listener hears an emit to kind Any. An emit to a label (kind
// AnyLabel) reaches the windows, web views and web-view windows with that label, and a label
// listener (kind AnyLabel) hears every emit to its label: to AnyLabel, Window, Webview or
// WebviewWindow with that label. Otherwise a listener hears an emit to exactly its own target.
bool hears_emit_to(const EventTarget& listener, const EventTarget& emitted);

}  // namespace lumex::bridge
