#pragma once
// The system's log, for advice to the application's developer (never for the page).

#include <string_view>

namespace lumex::platform {

void log_warning(std::string_view message);

}  // namespace lumex::platform
