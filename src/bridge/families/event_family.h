#pragma once
// The `event` family: listen, unlisten, emit and emit_to from the page.

#include <memory>

#include "bridge/family.h"

namespace lumex::bridge {

std::unique_ptr<Family> make_event_family();

}  // namespace lumex::bridge
