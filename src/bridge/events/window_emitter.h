#pragma once
// The window-shell events of one web-view window, turned into emissions on the event hub. The
// platform back-end reports what happened (sizes and positions already in physical pixels); this
// decides names, payloads and targets, drops reports that change nothing, and pairs drag reports
// into enter/over/drop/leave.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/backend.h"
#include "bridge/events/event_hub.h"
#include "bridge/page_names.h"

namespace lumex::bridge {

// Targets that name this window: "Window" or "WebviewWindow" with its label.
TargetFilter window_targets(std::string window_label);

// The user asked to close a window. True: close it now. False: a page listens for
// "native://close-requested" on this window, hears it, and closes the window if it wants to.
bool request_close(EventHub& hub, std::string_view window_label);

class WindowEmitter final : public backend::WindowEvents {
 public:
  WindowEmitter(EventHub& hub, std::string window_label, std::string webview_label);

  // Emitted to every target.
  void created() override;
  // To targets Any, and Window or WebviewWindow with this window's label.
  void resized(backend::PhysicalSize inner) override;
  void moved(backend::PhysicalPosition position) override;
  void focus_changed(bool focused) override;
  void scale_changed(double scale_factor, backend::PhysicalSize inner) override;
  void theme_changed(std::string_view theme) override;  // "light" or "dark"
  void destroyed() override;

  // Drag reports, to targets Any and WebviewWindow with this label. `drag_motion` is every
  // pointer move over the web view, `drag_data` the dragged list once the engine has read it.
  // A leave is held back by the caller until it knows no drop follows (the toolkit reports a
  // leave just before a drop), then confirmed with `drag_left`.
  void drag_motion(backend::PhysicalPosition position) override;
  void drag_data(std::vector<std::string> paths) override;
  void drag_dropped(backend::PhysicalPosition position) override;
  void drag_left() override;

 private:
  Json drag_payload(backend::PhysicalPosition position, bool with_paths) const;
  void emit_window(std::string_view event, const Json& payload);
  void emit_drag(std::string_view event, const Json& payload);
  void reset_drag();

  EventHub& hub_;
  std::string window_;
  std::string webview_;
  TargetFilter targets_;  // the window's own listeners: window_targets(window_)
  std::optional<backend::PhysicalSize> size_;
  std::optional<backend::PhysicalPosition> position_;
  std::optional<bool> focused_;
  std::optional<double> scale_;
  std::string theme_;

  bool dragging_ = false;  // a drag is over the web view
  bool entered_ = false;   // drag-enter has been emitted for it
  std::optional<std::vector<std::string>> drag_paths_;
  backend::PhysicalPosition drag_position_;
};

}  // namespace lumex::bridge
