#pragma once
// Build-time settings (CMake cache variables LUMEX_APP_URL and LUMEX_SYSTEM_OPENER; the test
// programs' own settings).

#include <string_view>

namespace lumex::config {

// The remote application address as text; parsed when the configuration record is built.
extern const std::string_view kAppUrl;
// The program that opens addresses and files outside the application.
extern const std::string_view kSystemOpener;
// Whether web views get the engine's fake camera and microphone: the end-to-end test programs
// only, never the released program.
extern const bool kMockCaptureDevices;

}  // namespace lumex::config
