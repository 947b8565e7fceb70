// Reading command arguments of every kind from any JSON payload.
#include <cstdint>
#include <string_view>

#include "bridge/args.h"
#include "bridge/transport.h"

// The readers' results are discarded: an input counts as a finding when a read crashes or trips a
// sanitizer, not when it returns an error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumex::bridge;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto json = parse_call_json(text, "bad");
  // Input that the JSON reader refuses is passed on as raw bytes, so the readers meet both kinds
  // of payload.
  const Payload payload =
      json ? Payload(std::move(json).value()) : Payload(Bytes(data, data + size));
  const Args args("command", payload);
  for (std::string_view key : {"name", "url", "with", "label", "eventId", "paths", "a"}) {
    (void)args.string(key);
    (void)args.optional_string(key);
    (void)args.boolean(key);
    (void)args.u32(key);
    (void)args.u64(key);
    (void)args.f64(key);
    (void)args.strings(key);
    (void)args.json(key);
  }
  return 0;
}
