/*
 * Remembers the last size, position, focus, scale and theme reported and emits when a report
 * differs from that memory. Drag reports run through two flags and a stored path list: motion
 * opens a drag, the arrival of the list releases the enter, later motions become over events, and
 * a drop or a leave clears the state. Window events share one stored filter, while drag events use
 * a narrower one built per call. Hub results are discarded, so the back-end does not learn of a
 * failed emission.
 */
#include "bridge/events/window_emitter.h"

#include <memory>

namespace lumex::bridge {

namespace {

Json size_json(backend::PhysicalSize s) { return {{"width", s.width}, {"height", s.height}}; }
Json position_json(backend::PhysicalPosition p) { return {{"x", p.x}, {"y", p.y}}; }

bool same(backend::PhysicalSize a, backend::PhysicalSize b) {
  return a.width == b.width && a.height == b.height;
}
bool same(backend::PhysicalPosition a, backend::PhysicalPosition b) {
  return a.x == b.x && a.y == b.y;
}

}  // namespace

// The closure owns its copy of the label, so the filter can outlive the string it was made from.
TargetFilter window_targets(std::string window_label) {
  return [label = std::move(window_label)](const EventTarget& target) {
    return (target.kind == EventTarget::Kind::Window ||
            target.kind == EventTarget::Kind::WebviewWindow) &&
           target.label == label;
  };
}

bool request_close(EventHub& hub, std::string_view window_label) {
  // Every listener of the window and every Any listener hears the request; only a listener that
  // targets this window as a Window or WebviewWindow keeps it open, so the page can decide.
  const TargetFilter targets = window_targets(std::string(window_label));
  // Read before the emission, so whatever delivery does to the listeners cannot alter the answer.
  const bool page_decides = hub.has_page_listener(names::kEventCloseRequested, targets);
  (void)hub.emit_filter(names::kEventCloseRequested, Json(), targets);
  return !page_decides;
}

// `targets_` is built from the member `window_`, because the parameter has been moved from by
// then; this relies on `window_` being declared before `targets_`.
WindowEmitter::WindowEmitter(EventHub& hub, std::string window_label, std::string webview_label)
    : hub_(hub),
      window_(std::move(window_label)),
      webview_(std::move(webview_label)),
      targets_(window_targets(window_)) {}

void WindowEmitter::emit_window(std::string_view event, const Json& payload) {
  (void)hub_.emit_filter(event, payload, targets_);
}

void WindowEmitter::emit_drag(std::string_view event, const Json& payload) {
  // Compares kind and label together, so a plain Window listener does not hear drags. The lambda
  // borrows `self` and is valid only until this method returns.
  const EventTarget self = EventTarget::webview_window(window_);
  (void)hub_.emit_filter(event, payload, [&self](const EventTarget& t) { return t == self; });
}

void WindowEmitter::created() {
  (void)hub_.emit(names::kEventWindowCreated, Json{{"label", window_}});
  (void)hub_.emit(names::kEventWebviewCreated, Json{{"label", webview_}});
}

void WindowEmitter::resized(backend::PhysicalSize inner) {
  // An empty optional lets the first report through; after that 800x600 followed by 800x600 emits
  // once.
  if (size_ && same(*size_, inner)) return;
  size_ = inner;
  emit_window(names::kEventResized, size_json(inner));
}

void WindowEmitter::moved(backend::PhysicalPosition position) {
  if (position_ && same(*position_, position)) return;
  position_ = position;
  emit_window(names::kEventMoved, position_json(position));
}

void WindowEmitter::focus_changed(bool focused) {
  // An empty optional equals neither true nor false, so a first report of `false` still emits a
  // blur.
  if (focused_ == focused) return;
  focused_ = focused;
  emit_window(focused ? names::kEventFocus : names::kEventBlur, nullptr);
}

void WindowEmitter::scale_changed(double scale_factor, backend::PhysicalSize inner) {
  // The scale alone decides. `size_` is left as it was, so a `resized` report with the new size
  // still emits.
  if (scale_ == scale_factor) return;
  scale_ = scale_factor;
  emit_window(names::kEventScaleChange,
              Json{{"scaleFactor", scale_factor}, {"size", size_json(inner)}});
}

void WindowEmitter::theme_changed(std::string_view theme) {
  if (theme_ == theme) return;
  // The first theme is recorded without an event: "light" then "dark" emits once, with "dark".
  const bool first = theme_.empty();
  theme_ = theme;
  if (!first) emit_window(names::kEventThemeChanged, Json(theme_));
}

void WindowEmitter::destroyed() { emit_window(names::kEventDestroyed, nullptr); }

Json WindowEmitter::drag_payload(backend::PhysicalPosition position, bool with_paths) const {
  Json payload{{"position", position_json(position)}};
  // An unread list becomes an empty array, so enter and drop payloads carry `paths` in either
  // case.
  if (with_paths) payload["paths"] = drag_paths_ ? Json(*drag_paths_) : Json::array();
  return payload;
}

void WindowEmitter::drag_motion(backend::PhysicalPosition position) {
  drag_position_ = position;
  if (!dragging_) {
    dragging_ = true;
    drag_paths_.reset();  // a list read for an earlier drag
  } else if (entered_) {
    emit_drag(names::kEventDragOver, drag_payload(position, false));
    return;
  }
  // The enter waits for the dragged list, which the engine reads after the first motion.
  if (drag_paths_) {
    entered_ = true;
    emit_drag(names::kEventDragEnter, drag_payload(position, true));
  }
}

void WindowEmitter::drag_data(std::vector<std::string> paths) {
  drag_paths_ = std::move(paths);
  // The enter uses the latest motion: moves to (10, 5) and (12, 6) before the list arrives give an
  // enter at (12, 6).
  if (dragging_ && !entered_) {
    entered_ = true;
    emit_drag(names::kEventDragEnter, drag_payload(drag_position_, true));
  }
}

void WindowEmitter::drag_dropped(backend::PhysicalPosition position) {
  // A drop that overtakes the list still gets its enter first, with empty `paths`.
  if (dragging_ && !entered_) emit_drag(names::kEventDragEnter, drag_payload(position, true));
  emit_drag(names::kEventDragDrop, drag_payload(position, true));
  reset_drag();
}

void WindowEmitter::drag_left() {
  // A drag that ended before its enter was emitted leaves silently, so the page gets no unmatched
  // leave.
  if (entered_) emit_drag(names::kEventDragLeave, nullptr);
  reset_drag();
}

void WindowEmitter::reset_drag() {
  dragging_ = false;
  entered_ = false;
  drag_paths_.reset();
}

}  // namespace lumex::bridge
