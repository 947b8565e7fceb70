#pragma once
// The `resources` family: releasing a native object the page holds by resource id.

#include <memory>

#include "bridge/command_family.h"

namespace lumex::bridge {

std::unique_ptr<CommandFamily> make_resources_family();

}  // namespace lumex::bridge
