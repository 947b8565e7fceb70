#pragma once
// The channel-data family: `fetch` hands the page a large channel message stored for it. The
// dispatcher exempts it from the access check.

#include <memory>

#include "bridge/family.h"

namespace lumex::bridge {

std::unique_ptr<Family> make_channel_data_family();

}  // namespace lumex::bridge
