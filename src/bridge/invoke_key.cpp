/*
 * Makes the key from 16 random bytes in Z85 text, and compares two keys without stopping at the
 * first difference.
 */
#include "bridge/invoke_key.h"

#include <array>
#include <cstdint>

#include "bridge/z85.h"
#include "platform/random.h"

namespace lumex::bridge {

Result<std::string> make_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  if (platform::Failure failed = platform::fill_random(bytes)) {
    return Error{"failed to read random bytes for the invoke key: " + *failed};
  }
  return z85_encode(bytes);
}

bool invoke_keys_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // OR keeps each differing bit set, so a later match cannot hide an earlier mismatch.
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

}  // namespace lumex::bridge
