#pragma once
// The desktop's notification service: notices shown outside the window, which the user may click
// or dismiss. Main thread only: every call and every callback runs on the thread of the default
// main context. Callbacks never run inside show() or close(); they come from the event loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lumex::platform {

// What a notice says.
struct DesktopNotice {
  std::string title;  // the headline; the application's name stands in for a blank one
  std::string body;   // plain text, never read as markup
};

// Who shows the notices: the desktop names and groups them by these.
struct NotifierIdentity {
  std::string app_name;    // as the desktop shows the application's name
  std::string identifier;  // the desktop entry's and icon's name
};

class DesktopNotifications {
 public:
  using Id = std::uint64_t;  // ours, never 0; not the service's number

  struct Listener {
    // The user clicked the notice's body. `activation_token` (possibly empty) is the desktop's
    // permission for the window that answers to take the focus.
    std::function<void(Id id, std::string activation_token)> activated;
    // The notice is gone on the desktop's side: the user or the desktop closed it, or it could not
    // be shown at all (no session bus, no notification service, or the service refused it).
    // Not called for a notice closed through close().
    std::function<void(Id id)> closed;
  };

  virtual ~DesktopNotifications() = default;
  virtual Id show(const DesktopNotice& notice) = 0;
  virtual void close(Id id) = 0;  // withdraws the notice; unknown or closed ids are ignored
};

// The system's notification service. Nothing is connected until the first show().
std::unique_ptr<DesktopNotifications> desktop_notifications(
    NotifierIdentity identity, DesktopNotifications::Listener listener);

}  // namespace lumex::platform
