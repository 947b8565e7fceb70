#pragma once
// What the bridge needs of a web view, implemented by each platform back-end.

#include <memory>
#include <string>

#include "bridge/window_port.h"

namespace lumex::bridge {

class WebviewPort {
 public:
  virtual ~WebviewPort() = default;
  virtual std::string label() const = 0;
  virtual std::string window_label() const = 0;
  // Address of the page currently shown (top-level).
  virtual std::string url() const = 0;
  // Runs a script in the page. Callable from any thread: hops to the main thread itself. Returns
  // false when the web view is gone or cannot take scripts now (its page is being replaced).
  virtual bool evaluate(std::string script) = 0;
  virtual std::shared_ptr<WindowPort> window() const = 0;
  // Position within its window and size, in physical pixels. By default the web view fills its
  // window's inner area; a back-end whose web view shares the window overrides these.
  virtual PhysicalPosition position() const { return {}; }
  virtual PhysicalSize size() const;
};

}  // namespace lumex::bridge
