// Event names and targets as a page sends them.
#include <cstdint>
#include <string_view>

#include "bridge/events/event_hub.h"
#include "bridge/transport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumex::bridge;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)is_valid_event_name(text);
  if (auto json = parse_call_json(text, "bad")) {
    if (auto target = event_target_from_json(*json)) {
      // What is read is written out and read back to the same target.
      auto again = event_target_from_json(to_json(*target));
      if (!again || !(*again == *target)) __builtin_trap();
    }
  }
  return 0;
}
