#pragma once
// How a platform facility reports a failure: the system's error text, or nothing on success.
// The platform layer sits below base/, so it uses only the standard library.

#include <optional>
#include <string>

namespace lumex::platform {

using Failure = std::optional<std::string>;

}  // namespace lumex::platform
