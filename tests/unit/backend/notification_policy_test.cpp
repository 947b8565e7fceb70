// Who may notify, how many notifications a web view may show a minute, and how long their texts
// may be.

#include "backend/notification_policy.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::optional<Url> location(const char* text) { return Url::parse(text).value(); }

TEST(NotifyingOrigins, TheApplicationsOriginsAreGrantedFromTheStart) {
  const struct {
    std::optional<Url> app;
    std::vector<std::string> origins;
  } rows[] = {
      {location("https://live.pavin.app/"), {"https://live.pavin.app", "appres://localhost"}},
      {location("http://127.0.0.1:47801/"), {"http://127.0.0.1:47801", "appres://localhost"}},
      {location("http://[::1]:8080/"), {"http://[::1]:8080", "appres://localhost"}},
      {std::nullopt, {"appres://localhost"}},
  };
  for (const auto& row : rows) {
    const auto origins = notifying_origins(row.app);
    EXPECT_EQ(origins, row.origins);
    for (const auto& origin : origins) EXPECT_TRUE(may_notify(origin, row.app)) << origin;
  }
}

TEST(NotificationText, LongTextIsCutAtACharacterAndEndsInAnEllipsis) {
  const std::string long_title(100'000, 'x');
  const struct {
    std::string text;
    std::size_t max;
    std::string clipped;
  } rows[] = {
      {"", 5, ""},
      {"hello", 5, "hello"},                             // exactly the bound: kept whole
      {"hello!", 5, "hell\u2026"},                       // the ellipsis counts as one of the five
      {"h\u00e9llo w\u00f6rld", 6, "h\u00e9llo\u2026"},  // two-byte characters count once
      {"\u65e5\u672c\u8a9e\u306e\u6587", 3, "\u65e5\u672c\u2026"},  // three bytes each
      {"\U0001F600\U0001F601\U0001F602", 2, "\U0001F600\u2026"},    // four bytes: never split
      {"abc", 1, "\u2026"},
      {"abc", 0, ""},
      {long_title, kMaxNotificationTitle, std::string(kMaxNotificationTitle - 1, 'x') + "\u2026"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(clip_notification_text(row.text, row.max), row.clipped)
        << row.text.substr(0, 40) << " to " << row.max;
  }
}

// A fake clock: each row shows notifications at the given offsets from a start and expects which
// of them are admitted.
TEST(NotificationBudget, AtMostThirtyInAnyMinute) {
  using Clock = NotificationBudget::Clock;
  const auto burst = [](int count, Clock::duration at, Clock::duration step = milliseconds(1)) {
    std::vector<Clock::duration> times;
    for (int i = 0; i < count; ++i) times.push_back(at + i * step);
    return times;
  };
  const auto concat = [](std::vector<Clock::duration> a, const std::vector<Clock::duration>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    const char* name;
    std::vector<Clock::duration> times;
    std::size_t admitted;
  } rows[] = {
      {"thirty at once", burst(30, seconds(0)), 30},
      {"ten thousand at once", burst(10'000, seconds(0), std::chrono::microseconds(800)), 30},
      // The minute slides: the first thirty leave it one by one, a minute after each came.
      {"a burst, then the next minute", concat(burst(40, seconds(0)), burst(40, seconds(60))), 60},
      {"a burst, then just under a minute", concat(burst(30, seconds(0)), burst(1, seconds(59))),
       30},
      // One every two seconds is 30 a minute: never refused.
      {"a steady thirty a minute", burst(120, seconds(0), seconds(2)), 120},
      {"a steady sixty a minute", burst(120, seconds(0), seconds(1)), 60},
  };
  for (const auto& row : rows) {
    NotificationBudget budget;
    const Clock::time_point start{seconds(1000)};
    std::size_t admitted = 0;
    for (const auto offset : row.times) admitted += budget.admit(start + offset) ? 1 : 0;
    EXPECT_EQ(admitted, row.admitted) << row.name;
  }
}

TEST(NotificationBudget, RefusedNotificationsDoNotCount) {
  // A page that keeps trying gets its allowance back a minute after its last admitted one, not a
  // minute after its last attempt.
  NotificationBudget budget;
  const NotificationBudget::Clock::time_point start{seconds(1000)};
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(budget.admit(start));
  for (int i = 1; i < 60; ++i) EXPECT_FALSE(budget.admit(start + seconds(i)));
  EXPECT_TRUE(budget.admit(start + seconds(60)));
}

}  // namespace
}  // namespace lumex::backend
