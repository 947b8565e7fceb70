// Z85: decoding any text never crashes; encoding then decoding gives the bytes back.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "bridge/z85.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumex::bridge;
  (void)z85_decode(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::size_t whole = size - size % 4;
  if (auto text = z85_encode(std::span(data, whole))) {
    auto back = z85_decode(*text);
    if (!back || *back != std::vector<std::uint8_t>(data, data + whole)) __builtin_trap();
  }
  return 0;
}
