/*
 * Runs SemVer::parse over two tables of texts. Valid ones must give the expected parts and format
 * back to the very same text; malformed ones must fail with a message that names the reason. The
 * checks print the row's text, since a loop alone would not show which row failed.
 */
#include "config/semver.h"

#include <gtest/gtest.h>

namespace lumex::config {
namespace {

using Ids = std::vector<std::string>;

TEST(SemVer, ParsesValidTextsAndFormatsThemBack) {
  struct Case {
    std::string_view text;
    SemVer expected;
  };
  // The first hyphen opens the pre-release part and later ones belong to identifiers:
  // `1.0.0-x-y-z.--` gives `x-y-z` and `--`. The last row is 2^64 - 1, the largest value 64 bits
  // hold.
  const Case cases[] = {
      {"0.1.0", {0, 1, 0, {}, {}}},
      {"1.2.3", {1, 2, 3, {}, {}}},
      {"10.20.30", {10, 20, 30, {}, {}}},
      {"1.0.0-alpha", {1, 0, 0, {"alpha"}, {}}},
      {"1.0.0-alpha.1", {1, 0, 0, {"alpha", "1"}, {}}},
      {"1.0.0-0.3.7", {1, 0, 0, {"0", "3", "7"}, {}}},
      {"1.0.0-x.7.z.92", {1, 0, 0, {"x", "7", "z", "92"}, {}}},
      {"1.0.0-x-y-z.--", {1, 0, 0, {"x-y-z", "--"}, {}}},
      {"1.0.0-0alpha.01a", {1, 0, 0, {"0alpha", "01a"}, {}}},  // alphanumeric, not numeric
      {"1.0.0+20130313144700", {1, 0, 0, {}, {"20130313144700"}}},
      {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, {"beta"}, {"exp", "sha", "5114f85"}}},
      {"1.0.0+001.0-x", {1, 0, 0, {}, {"001", "0-x"}}},  // leading zeros allowed in build
      {"18446744073709551615.0.0", {18446744073709551615u, 0, 0, {}, {}}},
  };
  for (const Case& c : cases) {
    auto v = SemVer::parse(c.text);
    ASSERT_TRUE(v.ok()) << c.text << ": " << v.error().message;
    EXPECT_EQ(*v, c.expected) << c.text;
    EXPECT_EQ(v->to_string(), c.text);
  }
}

TEST(SemVer, RejectsMalformedTexts) {
  struct Case {
    std::string_view text;
    std::string_view reason;  // part of the message
  };
  // `1.-2.3` is refused for its shape: the hyphen starts a pre-release, which leaves the core `1.`
  // with two parts. 18446744073709551616 is 2^64, one more than fits.
  const Case cases[] = {
      {"", "major.minor.patch"},
      {"1", "major.minor.patch"},
      {"1.2", "major.minor.patch"},
      {"1.2.3.4", "major.minor.patch"},
      {"1..3", "minor version is empty"},
      {"1.2.", "patch version is empty"},
      {"01.2.3", "leading zero"},
      {"1.02.3", "leading zero"},
      {"1.2.00", "leading zero"},
      {"v1.2.3", "not a number"},
      {" 1.2.3", "not a number"},
      {"1.2.3 ", "not a number"},
      {"1.-2.3", "major.minor.patch"},
      {"18446744073709551616.0.0", "too large"},
      {"1.2.3-", "empty identifier"},
      {"1.2.3+", "empty identifier"},
      {"1.2.3-a..b", "empty identifier"},
      {"1.2.3-01", "leading zero"},
      {"1.2.3-alpha.00", "leading zero"},
      {"1.2.3-alpha_beta", "[0-9A-Za-z-]"},
      {"1.2.3+build+again", "[0-9A-Za-z-]"},
      {"1.2.3-é", "[0-9A-Za-z-]"},
  };
  for (const Case& c : cases) {
    auto v = SemVer::parse(c.text);
    // Fatal, because the lines below read the error of a failed result.
    ASSERT_FALSE(v.ok()) << c.text;
    EXPECT_NE(v.error().message.find(c.reason), std::string::npos)
        << c.text << " -> " << v.error().message;
    EXPECT_NE(v.error().message.find("invalid semantic version"), std::string::npos);
  }
}

}  // namespace
}  // namespace lumex::config
