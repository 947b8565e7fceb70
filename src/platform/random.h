#pragma once
// The system's source of cryptographically secure random bytes.

#include <cstdint>
#include <span>

#include "platform/failure.h"

namespace lumex::platform {

// Fills `bytes` completely.
Failure fill_random(std::span<std::uint8_t> bytes);

}  // namespace lumex::platform
