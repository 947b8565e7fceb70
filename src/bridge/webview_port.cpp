/*
 * Reports the window's inner size as the web view's own, or 0 by 0 when there is no window.
 */
#include "bridge/webview_port.h"

namespace lumex::bridge {

PhysicalSize WebviewPort::size() const {
  auto host_window = window();
  return host_window ? host_window->inner_size() : PhysicalSize{};
}

}  // namespace lumex::bridge
