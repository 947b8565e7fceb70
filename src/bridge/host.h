#pragma once
// What command families may use of the running shell. Implemented by the shell; unit tests use a
// recording fake.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "bridge/port_names.h"

namespace lumex {
struct AppContext;
namespace access {
class AccessState;
}
}  // namespace lumex

namespace lumex::bridge {

class EventHub;

class Host {
 public:
  virtual ~Host() = default;
  virtual const AppContext& context() const = 0;
  virtual const access::AccessState& access() const = 0;
  virtual EventHub& events() = 0;
  virtual std::shared_ptr<WindowPort> window(std::string_view label) = 0;
  virtual std::vector<std::shared_ptr<WebviewPort>> webviews() = 0;
  // A new tree of the default menu, with fresh item ids.
  virtual std::shared_ptr<MenuNode> default_menu() = 0;
  // Runs a task on the shell's pool; the task answers its call through its Answer.
  virtual void run_task(std::function<void()> task) = 0;
  // Runs on the main (event-loop) thread; callable from any thread.
  virtual void run_on_main(std::function<void()> fn) = 0;
};

}  // namespace lumex::bridge
