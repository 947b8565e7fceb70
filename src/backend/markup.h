#pragma once

#include <string>
#include <string_view>

namespace lumex::backend {

// `text` with the five characters that markup gives a meaning (& < > " ') written as entities:
// safe inside HTML text and attribute values and in the notification service's body markup.
std::string escape_markup(std::string_view text);

}  // namespace lumex::backend
