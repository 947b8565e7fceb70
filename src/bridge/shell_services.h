#pragma once
// What command families may use of the running shell. Implemented by the shell; unit tests use a
// recording fake.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "backend/backend_fwd.h"

namespace lumex {
struct AppContext;
namespace access {
class AccessState;
}
}  // namespace lumex

namespace lumex::bridge {

class EventHub;

class ShellServices {
 public:
  virtual ~ShellServices() = default;
  virtual const AppContext& context() const = 0;
  virtual const access::AccessState& access() const = 0;
  virtual EventHub& events() = 0;
  virtual std::shared_ptr<backend::WindowPort> window(std::string_view label) = 0;
  virtual std::vector<std::shared_ptr<backend::WebviewPort>> webviews() = 0;
  // A new tree of the default menu, with fresh item ids.
  virtual std::shared_ptr<backend::MenuNode> default_menu() = 0;
  // Runs a task on the shell's pool; the task answers its call through its Answer.
  virtual void run_task(std::function<void()> task) = 0;
};

}  // namespace lumex::bridge
