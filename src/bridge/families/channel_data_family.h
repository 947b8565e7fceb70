#pragma once
// The channel-data family: `fetch` hands the page a large channel message stored for it. The
// dispatcher exempts it from the access check.

#include <memory>

#include "bridge/command_family.h"

namespace lumex::bridge {

std::unique_ptr<CommandFamily> make_channel_data_family();

}  // namespace lumex::bridge
