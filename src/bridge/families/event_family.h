#pragma once
// The `event` family: listen, unlisten, emit and emit_to from the page.

#include <memory>

#include "bridge/command_family.h"

namespace lumex::bridge {

std::unique_ptr<CommandFamily> make_event_family();

}  // namespace lumex::bridge
