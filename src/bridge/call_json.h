#pragma once
// Reading the JSON text of a page call, bounded before it costs anything: its size is capped by
// the transport, its nesting here, so no reader or writer of the value recurses deeper.

#include <cstddef>
#include <string>
#include <string_view>

#include "backend/backend.h"
#include "base/json.h"
#include "base/result.h"

namespace lumex::bridge {

inline constexpr std::size_t kMaxJsonDepth = 256;
static_assert(backend::kMaxCallBytes == 33554432 && kMaxJsonDepth == 256,
              "errors::kCallTooLarge and errors::kCallTooDeep name the limits");

// Parses the JSON text of a call: fails with errors::kCallTooDeep beyond kMaxJsonDepth levels and
// with `invalid` for any other fault; an escaped lone UTF-16 surrogate reads as U+FFFD.
Result<Json> parse_call_json(std::string_view text, std::string_view invalid);

// JSON text of a value as the page reads it: invalid UTF-8 in strings replaced, never an
// exception. Appended to `out`, or as a text of its own.
void append_json_text(std::string& out, const Json& value);
std::string to_json_text(const Json& value);

}  // namespace lumex::bridge
