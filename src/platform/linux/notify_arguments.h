#pragma once
// The arguments of the desktop notification service's Notify call (org.freedesktop.Notifications),
// decided as a value so that what reaches the desktop can be read and tested without a bus.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/desktop_notifications.h"

namespace lumex::platform::freedesktop {

// The action a click on the notification's body invokes.
inline constexpr std::string_view kDefaultAction = "default";

struct NotifyArguments {
  std::string app_name;
  std::uint32_t replaces_id = 0;
  std::string app_icon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;                        // key, label, key, label, ...
  std::vector<std::pair<std::string, std::string>> hints;  // the string-valued hints
  std::int32_t expire_timeout = -1;                        // the service's own default
};

// Every text is valid UTF-8 without NUL, as the bus requires. A service that reads markup in
// bodies would take the page's "<b>" or "&amp;" for markup: for it the body is escaped.
NotifyArguments notify_arguments(const DesktopNotice& notice, const NotifierIdentity& identity,
                                 bool service_reads_markup);

}  // namespace lumex::platform::freedesktop
