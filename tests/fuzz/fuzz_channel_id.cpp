// Channel values ("__CHANNEL__:<id>") and channel-data ids as pages send them.
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/events/channel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumex::bridge;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto id = parse_decimal_u32(text)) {
    // An accepted id must print back as the text it came from, unless that text starts with '0',
    // as "007" does. An empty text stops at the find_first_not_of test, before front() is called.
    if (std::to_string(*id) != text && text.find_first_not_of('0') != std::string::npos &&
        text.front() != '0') {
      __builtin_trap();
    }
  }
  const lumex::Json value(text);
  if (!parse_channel_value(value)) (void)invalid_channel_value(value);
  return 0;
}
