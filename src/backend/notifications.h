#pragma once
// Desktop notifications from pages. The application's own pages may notify: they are the
// application. Every other origin is refused, as a browser refuses a site the user never allowed.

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

// The notification's headline: the page's title for it, or the application's name when the page
// gave none.
std::string notification_summary(std::string_view title, std::string_view app_name);

// The notification's text for the desktop's notification service. A service that reads markup in
// bodies would take the page's "<b>" or "&amp;" for markup: for it the text is escaped.
std::string notification_body(std::string_view text, bool service_reads_markup);

}  // namespace lumex::backend
