#pragma once
// The application command handler: answers `greet` and declines every other command.

#include <string_view>

#include "bridge/family.h"

namespace lumex {

// The one word naming the side that answers a greeting.
inline constexpr std::string_view kNativeSideLabel = "Linux";

bool handle_app_command(bridge::CommandCall& call);

}  // namespace lumex
