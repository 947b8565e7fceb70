/*
 * Checks how address text becomes a Url: which parts can be read back, which text form it takes,
 * and which input is refused. Each case goes through Url::parse, whose result must be tested
 * before its value is used. Accepted addresses are compared part by part or as normalised text,
 * and refused ones must carry an error message.
 */
#include "base/url.h"

#include <gtest/gtest.h>

namespace lumex {
namespace {

// port() includes the scheme's default port (the parser normalises it in);
// port_or_none_if_default() is what tells an explicit non-default port.
TEST(Url, ParsesAbsoluteAddresses) {
  struct Case {
    std::string_view text;
    std::string_view scheme;
    std::optional<std::string> host;
    std::optional<int> port;
    std::optional<int> port_if_not_default;
    std::string_view path;
  };
  const Case cases[] = {
      {"https://live.pavin.app/", "https", "live.pavin.app", 443, {}, "/"},
      {"HTTPS://live.pavin.app:443/a/b?q=1#f", "https", "live.pavin.app", 443, {}, "/a/b"},
      {"http://127.0.0.1:47801/", "http", "127.0.0.1", 47801, 47801, "/"},
      {"http://localhost:80/x", "http", "localhost", 80, {}, "/x"},
      {"bridge://localhost/greet", "bridge", "localhost", {}, {}, "/greet"},
      {"ftp://files.example:2121/", "ftp", "files.example", 2121, 2121, "/"},
      {"mailto:someone@example.com", "mailto", {}, {}, {}, "someone@example.com"},
      {"file:///tmp/a%20b", "file", "", {}, {}, "/tmp/a%20b"},
  };
  for (const Case& c : cases) {
    auto url = Url::parse(c.text);
    ASSERT_TRUE(url.ok()) << c.text << ": " << url.error().message;
    EXPECT_EQ(url->scheme(), c.scheme) << c.text;
    EXPECT_EQ(url->host(), c.host) << c.text;
    EXPECT_EQ(url->port(), c.port) << c.text;
    EXPECT_EQ(url->port_or_none_if_default(), c.port_if_not_default) << c.text;
    EXPECT_EQ(url->path(), c.path) << c.text;
    EXPECT_FALSE(url->empty());
  }
}

TEST(Url, TextFormIsNormalisedAndComparable) {
  auto a = Url::parse("HTTPS://live.pavin.app/");
  auto b = Url::parse("https://live.pavin.app/");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->str(), "https://live.pavin.app/");
  // Equality follows the normalised form, so the case of the scheme does not matter but a
  // different path does.
  EXPECT_EQ(*a, *b);
  EXPECT_FALSE(*a == *Url::parse("https://live.pavin.app/x"));
  EXPECT_TRUE(Url().empty());
}

TEST(Url, RejectsWhatIsNotAnAbsoluteUrl) {
  // 99999 is above the highest port, 65535, and "[::1" lacks its closing bracket.
  for (std::string_view bad :
       {"", "/relative/path", "live.pavin.app", "https://host:port/", "http://%zz/",
        "https://host:99999/", "http://[::1/", "://missing",
        // These parse but have no text form: a path starting "//" without an authority.
        "about:/.//x", "https:/.//a"}) {
    auto url = Url::parse(bad);
    EXPECT_FALSE(url.ok()) << bad;
    if (!url.ok()) {
      EXPECT_FALSE(url.error().message.empty());
    }
  }
}

}  // namespace
}  // namespace lumex
