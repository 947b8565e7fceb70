/*
 * Checks that Z85 text and bytes convert both ways and that malformed input fails, then decodes
 * generated invoke keys to see that they carry 16 bytes and differ.
 */
#include "bridge/z85.h"

#include <gtest/gtest.h>

#include <set>

#include "bridge/invoke_key.h"

namespace lumex::bridge {
namespace {

TEST(Z85, PublishedTestVectorBothWays) {
  const std::vector<std::uint8_t> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(bytes).value(), "HelloWorld");
  EXPECT_EQ(z85_decode("HelloWorld").value(), bytes);
}

TEST(Z85, ExtremesRoundTripAndBadInputFails) {
  const std::vector<std::uint8_t> bytes = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  auto text = z85_encode(bytes);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "00000%nSc0");
  EXPECT_EQ(z85_decode(*text).value(), bytes);

  // Bytes go in groups of four and text in groups of five, so neither three bytes nor four
  // characters convert.
  EXPECT_FALSE(z85_encode(std::vector<std::uint8_t>{1, 2, 3}).ok());
  EXPECT_FALSE(z85_decode("Hell").ok());
  EXPECT_FALSE(z85_decode("Hell~").ok());  // not in the alphabet
  // `%` is digit 82, so the group is worth 4331409002, past 4294967295.
  EXPECT_FALSE(z85_decode("%%%%%").ok());  // above 2^32 - 1
}

TEST(InvokeKey, TwentyZ85CharactersFreshEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    auto key = make_invoke_key();
    ASSERT_TRUE(key.ok()) << key.error().message;
    EXPECT_EQ(key->size(), 20u);
    EXPECT_EQ(z85_decode(*key).value().size(), 16u);
    seen.insert(*key);
  }
  EXPECT_EQ(seen.size(), 4u);
}

}  // namespace
}  // namespace lumex::bridge
