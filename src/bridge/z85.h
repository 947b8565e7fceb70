#pragma once
// Z85: the base-85 text encoding of 4-byte groups as 5 printable characters.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace lumex::bridge {

// Fails unless the input length is a multiple of 4.
Result<std::string> z85_encode(std::span<const std::uint8_t> bytes);
// Fails unless the text length is a multiple of 5 and every character is in the alphabet.
Result<std::vector<std::uint8_t>> z85_decode(std::string_view text);

}  // namespace lumex::bridge
