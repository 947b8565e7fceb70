/*
 * Checks which targets a shell open call accepts and which application a program name stands for.
 * Settings are turned into a ShellOpenPattern or an error, and matches() then tests each target
 * against it. The pattern can be copied and used from several threads at once. The program table
 * is a separate lookup that shares no state with the pattern.
 */
#include "opening/shell_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace lumex::opening {
namespace {

TEST(ShellOpenPattern, DefaultPatternIsAPrefixTestOfSchemeWordAndOneMoreCharacter) {
  auto pattern = ShellOpenPattern::from_settings(Json{{"open", true}});
  ASSERT_TRUE(pattern.ok()) << pattern.error().message;
  // The default text has no closing "$", so whatever follows the matched start is not examined.
  EXPECT_EQ(pattern->text(), R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  EXPECT_EQ(pattern->text().size(), 42u);

  const struct {
    const char* target;
    bool admitted;
  } cases[] = {
      {"https://example.com/path", true},
      {"http://ab", true},
      {"https://a", false},  // one word character and nothing after it
      {"https://", false},
      {"https://-x.com", false},  // no word character right after the scheme
      {"tel:12", true},
      {"tel:1", false},
      {"mailto:a", false},
      {"mailto:someone@example.com", true},
      {"HTTPS://example.com", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com", false},
      {"javascript:alert(1)", false},
      {" https://example.com", false},         // anchored at the start
      {"https://\xc3\xa9t\xc3\xa9.fr", true},  // \w is a Unicode word character
      {"https://a\nb", false},                 // "." does not cross a line feed
      {"https://\xff\xfe", false},             // not UTF-8: refused, not a crash
  };
  for (const auto& c : cases) EXPECT_EQ(pattern->matches(c.target), c.admitted) << c.target;
}

TEST(ShellOpenPattern, SettingsSelectThePattern) {
  // Missing settings, a missing member and a null member all select the default.
  for (const Json& settings : {Json(), Json::object(), Json{{"open", nullptr}}}) {
    auto pattern = ShellOpenPattern::from_settings(settings);
    ASSERT_TRUE(pattern.ok()) << settings.dump();
    EXPECT_EQ(pattern->text(), kDefaultOpenPattern) << settings.dump();
  }

  auto off = ShellOpenPattern::from_settings(Json{{"open", false}});
  // Switching the check off is a valid setting, not an error, but the resulting pattern refuses
  // every target tried, even its own text.
  ASSERT_TRUE(off.ok());
  EXPECT_FALSE(off->enabled());
  EXPECT_FALSE(off->matches("https://example.com"));
  EXPECT_FALSE(off->matches(std::string(off->text())));

  // A configured text is anchored at both ends.
  auto custom = ShellOpenPattern::from_settings(Json{{"open", "https://example\\.com/.*"}});
  ASSERT_TRUE(custom.ok());
  EXPECT_EQ(custom->text(), "^https://example\\.com/.*$");
  EXPECT_TRUE(custom->matches("https://example.com/x"));
  EXPECT_FALSE(custom->matches("xhttps://example.com/x"));
  EXPECT_FALSE(custom->matches("https://example.com\n"));

  EXPECT_FALSE(ShellOpenPattern::from_settings(Json{{"open", 1}}).ok());
  // Settings may be null or a map; another type is an error rather than a reason to use the
  // default.
  EXPECT_FALSE(ShellOpenPattern::from_settings(Json::array()).ok());
  auto broken = ShellOpenPattern::from_settings(Json{{"open", "(unclosed"}});
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().message.find("offset"), std::string::npos);
}

TEST(ShellOpenPattern, CopiesShareTheCompiledCodeAcrossThreads) {
  auto pattern = ShellOpenPattern::from_settings(Json());
  ASSERT_TRUE(pattern.ok());
  std::vector<std::thread> threads;
  std::vector<int> admitted(4, 0);
  for (int t = 0; t < 4; ++t) {
    // Each thread owns its copy of the pattern and writes only its own counter. The vector has its
    // full size beforehand, so these references stay valid.
    threads.emplace_back([copy = *pattern, &count = admitted[t]] {
      for (int i = 0; i < 500; ++i) count += copy.matches(i % 2 ? "https://ok.example" : "tel:1");
    });
  }
  for (auto& thread : threads) thread.join();
  // Odd values of i use the admitted address and even ones the refused "tel:1", which gives 250 of
  // 500.
  for (int count : admitted) EXPECT_EQ(count, 250);
}

// Only case is evened out before the lookup; spaces are neither trimmed nor merged. The answer has
// the application's own spelling, so "FireFox" gives "Firefox" and "chrome" gives "Google Chrome".
TEST(ProgramTable, LooksUpLowerCasedNames) {
  const struct {
    const char* name;
    const char* application;  // nullptr: unknown program
  } cases[] = {
      {"open", "open"},
      {"OPEN", "open"},
      {"start", "start"},
      {"xdg-open", "xdg-open"},
      {"gio", "gio"},
      {"gnome-open", "gnome-open"},
      {"kde-open", "kde-open"},
      {"wslview", "wslview"},
      {"FireFox", "Firefox"},
      {"firefox", "Firefox"},
      {"chrome", "Google Chrome"},
      {"Google Chrome", "Google Chrome"},
      {"chromium", "Chromium"},
      {"Safari", "Safari"},
      {"Opera", nullptr},
      {"", nullptr},
      {"google  chrome", nullptr},
      {"firefox ", nullptr},
  };
  for (const auto& c : cases) {
    const auto application = program_application(c.name);
    if (c.application == nullptr) {
      EXPECT_FALSE(application.has_value()) << c.name;
    } else {
      // The fallback makes a missing entry fail as a readable mismatch instead of reading an empty
      // optional.
      EXPECT_EQ(application.value_or("<none>"), c.application) << c.name;
    }
  }
}

}  // namespace
}  // namespace lumex::opening
