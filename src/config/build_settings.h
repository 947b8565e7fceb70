#pragma once
// Build-time settings (CMake cache variables LUMEX_APP_URL and LUMEX_SYSTEM_OPENER).

#include <string_view>

namespace lumex::config {

// The remote application address as text; parsed when the configuration record is built.
extern const std::string_view kAppUrl;
// The program that opens addresses and files outside the application.
extern const std::string_view kSystemOpener;

}  // namespace lumex::config
