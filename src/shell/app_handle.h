#pragma once
// The running application as handed to the setup callback, and its cloneable handle through
// which events are emitted from any thread.

#include <memory>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace lumex::bridge {
struct EventTarget;
}

namespace lumex::shell {

class Runtime;

class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<Runtime> runtime) : runtime_(std::move(runtime)) {}

  // Emits to every target. Callable from any thread.
  Result<void> emit(std::string_view event, const Json& payload) const;
  // Emits to one target. Callable from any thread.
  Result<void> emit_to(const bridge::EventTarget& target, std::string_view event,
                       const Json& payload) const;

 private:
  std::shared_ptr<Runtime> runtime_;
};

// What the setup callback receives.
class App {
 public:
  explicit App(AppHandle handle) : handle_(std::move(handle)) {}
  const AppHandle& handle() const { return handle_; }

 private:
  AppHandle handle_;
};

}  // namespace lumex::shell
