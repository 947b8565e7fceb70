// Glob patterns and texts: the input is a pattern, a NUL byte, then the text.
#include <cstdint>
#include <string_view>

#include "access/glob.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumex::access;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view text = split == std::string_view::npos ? input : input.substr(split + 1);
  if (auto glob = Glob::compile(pattern)) {
    (void)glob->matches(text, kUrlGlob);
    (void)glob->matches(text, kPathGlob);
  }
  return 0;
}
