#pragma once
// How many downloads a site may start on its own. A download that a page starts while the user is
// not acting on it (from a script, a frame, a redirect) is automatic. A foreign site gets one; at
// its next the user is asked whether it may download more, and that download waits for the
// answer; those that come while it waits are refused (each would hold a connection to the site,
// of the few the engine opens to one server). The application's own pages get a few a minute
// before the same question. The answer holds for the site until the program ends. A key or
// button the user presses in a site's page gives it one more, as a browser lets a click download
// a file.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/url.h"
#include "platform/translation.h"

namespace lumex::backend {

enum class DownloadVerdict {
  Start,   // save it now
  Ask,     // hold it, and ask the user whether the site may download more
  Refuse,  // cancel it, without a notice
};

class DownloadLimit {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::size_t kOwnPerMinute = 10;  // the application's own pages
  static constexpr std::size_t kForeign = 1;        // any other site, until the user acts
  static constexpr std::size_t kMaxSites = 64;      // sites remembered at once

  explicit DownloadLimit(std::optional<Url> app_location);

  // The site of a page's address: "scheme://host[:port]", or "scheme:" for addresses without a
  // host; every one of the application's own pages is of the application address's site.
  std::string site_of(std::string_view address) const;

  // An automatic download, `id`, from a page of `site`.
  DownloadVerdict download(std::string_view site, std::uint64_t id, Clock::time_point now);

  // The user pressed a key or button in a page of `site`.
  void user_acted(std::string_view site);

  // The user's answer to the question about `site`: the download held for it, to start when
  // `allow` holds and to cancel otherwise (none when it ended while it waited).
  std::optional<std::uint64_t> answer(std::string_view site, bool allow);

  // A held download that ended on its own is no longer held.
  void forget(std::uint64_t id);

 private:
  enum class State { Open, Asking, Allowed, Denied };
  struct Site {
    State state = State::Open;
    std::deque<Clock::time_point> recent;  // its automatic downloads that count
    std::optional<std::uint64_t> held;
  };

  Site* site_for(std::string_view site);

  std::optional<Url> app_location_;
  std::string own_site_;
  std::map<std::string, Site, std::less<>> sites_;
};

// The question in the notice bar, naming the site by its host (and port).
std::string download_question(std::string_view site);
inline constexpr std::string_view kAllowLabel = N_("_Allow");
inline constexpr std::string_view kDenyLabel = N_("_Deny");

}  // namespace lumex::backend
