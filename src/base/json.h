#pragma once
// The JSON value type used for every argument, result, payload and plug-in setting.

#include <nlohmann/json.hpp>

namespace lumex {
using Json = nlohmann::json;
}  // namespace lumex
