/*
 * Converts between raw bytes and Z85 text one group at a time, treating 4 bytes as a big-endian
 * 32-bit number written as 5 base-85 digits. Encoding indexes the alphabet, and decoding uses a
 * reverse table built from that same alphabet at compile time, so the two directions cannot drift
 * apart. Empty input gives empty output.
 */
#include "bridge/z85.h"

#include <array>

namespace lumex::bridge {

namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

constexpr std::array<int, 256> decode_table() {
  std::array<int, 256> table{};
  // Zero is a real digit, so bytes outside the alphabet need -1 to be told apart from '0'.
  for (int& v : table) v = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  return table;
}
constexpr std::array<int, 256> kDecode = decode_table();

}  // namespace

Result<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return Error{"Z85 input length must be a multiple of 4"};
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char group[5];
    // Remainders come out lowest digit first, so the group is filled from the back: 86 4F D2 6F is
    // 2253378159, giving digits 43, 14, 21, 21, 24, or "Hello".
    for (int j = 4; j >= 0; --j) {
      group[j] = kAlphabet[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

Result<std::vector<std::uint8_t>> z85_decode(std::string_view text) {
  if (text.size() % 5 != 0) return Error{"Z85 text length must be a multiple of 5"};
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 5 * 4);
  for (std::size_t i = 0; i < text.size(); i += 5) {
    std::uint64_t value = 0;
    for (std::size_t j = 0; j < 5; ++j) {
      // Without the cast, a char above 0x7F could be negative where char is signed and index
      // before the table.
      int digit = kDecode[static_cast<unsigned char>(text[i + j])];
      if (digit < 0) return Error{"invalid Z85 character"};
      value = value * 85 + static_cast<std::uint64_t>(digit);
    }
    // Five digits reach 85^5 - 1 = 4437053124, more than 32 bits hold, hence the 64-bit
    // accumulator and this check before the value is cut into bytes.
    if (value > 0xFFFFFFFFu) return Error{"Z85 group out of range"};
    for (int shift = 24; shift >= 0; shift -= 8) {
      out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  }
  return out;
}

}  // namespace lumex::bridge
