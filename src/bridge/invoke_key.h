#pragma once
// The per-process invoke key: 16 bytes from the system's random source as 20 Z85 characters.
// Every page call must carry it; only the bridge's own script world holds it.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace lumex::bridge {

// Fails when the random source cannot deliver (start-up turns that into a fatal stop).
Result<std::string> make_invoke_key();

// Length of every key that make_invoke_key() makes.
inline constexpr std::size_t kInvokeKeyLength = 20;

// Compares in time that does not depend on where the texts differ.
bool invoke_keys_equal(std::string_view a, std::string_view b);

}  // namespace lumex::bridge
