#include "backend/notification_policy.h"

#include "access/origin.h"

namespace lumex::backend {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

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

std::string clip_notification_text(std::string_view text, std::size_t max_chars) {
  if (max_chars == 0) return {};
  // The byte where each of the first max_chars + 1 characters starts tells whether the text is
  // longer and, if so, where the kept part ends (room left for the ellipsis).
  std::size_t chars = 0;
  std::size_t keep_end = 0;  // the end of the first max_chars - 1 characters
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (continuation_byte(text[i])) continue;
    if (chars == max_chars - 1) keep_end = i;
    if (chars == max_chars) return std::string(text.substr(0, keep_end)) + std::string(kEllipsis);
    ++chars;
  }
  return std::string(text);
}

bool NotificationBudget::admit(Clock::time_point now) {
  while (!admitted_.empty() && now - admitted_.front() >= kWindow) admitted_.pop_front();
  if (admitted_.size() >= kPerMinute) return false;
  admitted_.push_back(now);
  return true;
}

}  // namespace lumex::backend
