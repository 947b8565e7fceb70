#pragma once
// Desktop notifications from pages: who may show them, how many, and how long their texts are.
// The application's own pages may notify: they are the application. Every other origin is
// refused, as a browser refuses a site the user never allowed. Even the application's own page is
// held to a rate and a length, so a page that misbehaves cannot bury the desktop in notices.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/url.h"

namespace lumex::backend {

// Whether a page or origin ("https://host:port", or a page's address) may show notifications:
// only when the origin classification takes it for one of the application's own pages.
bool may_notify(std::string_view origin, const std::optional<Url>& app_location);

// The origins granted notifications before any page asks: the application's address's origin
// ("scheme://host[:port]") and the shell's asset origin.
std::vector<std::string> notifying_origins(const std::optional<Url>& app_location);

// The longest headline and text a notification carries, in characters (code points); longer ones
// are cut and end in "…". A desktop shows a line or two of either.
inline constexpr std::size_t kMaxNotificationTitle = 200;
inline constexpr std::size_t kMaxNotificationBody = 1000;

// `text` cut to at most `max_chars` characters (code points), the last of them "…" when anything
// was cut. Never splits a character's bytes; a `max_chars` of 0 gives "".
std::string clip_notification_text(std::string_view text, std::size_t max_chars);

// How many notifications one web view may show in a sliding minute; the excess is closed at once,
// as if the user had dismissed it. The count follows the view across its pages, so reloading does
// not buy a page a fresh allowance.
class NotificationBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kPerMinute = 30;
  static constexpr Clock::duration kWindow = std::chrono::minutes(1);

  // Whether a notification shown at `now` may reach the desktop; an admitted one is counted.
  // `now` never goes back between calls.
  bool admit(Clock::time_point now);

 private:
  std::deque<Clock::time_point> admitted_;  // within the last minute, oldest first
};

}  // namespace lumex::backend
