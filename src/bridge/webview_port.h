#pragma once
// What the bridge needs of a web view, implemented by each platform back-end.

#include <memory>
#include <string>

namespace lumex::bridge {

class WindowPort;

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
};

}  // namespace lumex::bridge
