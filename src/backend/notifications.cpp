/*
 * Decides which origins may show notifications and prepares the texts shown. A single origin is
 * judged by the origin classification, while the list of origins granted in advance is assembled
 * as text from the application's address.
 */
#include "backend/notifications.h"

#include "access/origin.h"
#include "backend/markup.h"

namespace lumex::backend {

bool may_notify(std::string_view origin, const std::optional<Url>& app_location) {
  return access::classify_origin(origin, app_location).kind == access::Origin::Kind::Local;
}

std::vector<std::string> notifying_origins(const std::optional<Url>& app_location) {
  std::vector<std::string> origins;
  if (app_location && app_location->host() && !app_location->host()->empty()) {
    const std::string& host = *app_location->host();
    // An IPv6 address is bracketed in an origin, as in an address.
    const bool bracket = host.find(':') != std::string::npos && !host.starts_with('[');
    std::string origin = app_location->scheme() + "://" + (bracket ? "[" + host + "]" : host);
    if (const auto port = app_location->port_or_none_if_default()) {
      origin += ":" + std::to_string(*port);
    }
    origins.push_back(std::move(origin));
  }
  origins.push_back(std::string(access::kAssetScheme) + "://" + std::string(access::kShellHost));
  return origins;
}

std::string notification_summary(std::string_view title, std::string_view app_name) {
  const auto first = title.find_first_not_of(" \t\r\n");
  // A title of nothing but blanks counts as missing; any other title keeps its surrounding blanks.
  return std::string(first == std::string_view::npos ? app_name : title);
}

std::string notification_body(std::string_view text, bool service_reads_markup) {
  if (!service_reads_markup) return std::string(text);
  return escape_markup(text);
}

}  // namespace lumex::backend
