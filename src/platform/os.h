#pragma once
// What this build's operating system is called.

#include <string_view>

namespace lumex::platform {

// The lower-case name the page scripts know the system by ("linux", "macos").
std::string_view os_name();
// The name shown to people ("Linux", "macOS").
std::string_view os_display_name();

}  // namespace lumex::platform
