#pragma once
// The per-process invoke key: 16 bytes from the system's random source as 20 Z85 characters.
// Every page call must carry it; the page's transport script holds it in a closure.

#include <string>

#include "base/result.h"

namespace lumex::bridge {

// Fails when the random source cannot deliver (start-up turns that into a fatal stop).
Result<std::string> make_invoke_key();

}  // namespace lumex::bridge
