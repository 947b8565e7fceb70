#pragma once
// How a platform facility reports a failure: the system's error text, or nothing on success.
// The platform layer sits below base/, so it uses only the standard library.

#include <optional>
#include <string>
#include <system_error>

namespace lumex::platform {

using Failure = std::optional<std::string>;

// The system's text for an errno value ("No such file or directory").
inline std::string error_text(int error_number) {
  return std::error_code(error_number, std::generic_category()).message();
}

}  // namespace lumex::platform
