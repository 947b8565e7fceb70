#pragma once
// The application command handler: answers `greet` and declines every other command.

#include <string_view>

#include "bridge/command_family.h"

namespace lumex {

bool handle_app_command(bridge::CommandCall& call);

}  // namespace lumex
