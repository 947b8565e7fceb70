#pragma once
// The `window` family: read-only queries of a window by label, and toggling maximise.

#include <memory>

#include "bridge/command_family.h"
#include "bridge/ports.h"

namespace lumex::bridge {

std::unique_ptr<CommandFamily> make_window_family();

// JSON forms of positions, sizes and monitors as the page receives them.
Json to_json(const PhysicalPosition& position);
Json to_json(const PhysicalSize& size);
Json to_json(const Monitor& monitor);

}  // namespace lumex::bridge
