#include "backend/download_limit.h"

#include <algorithm>
#include <utility>

#include "access/origin.h"
#include "platform/translation.h"

namespace lumex::backend {

namespace {

constexpr auto kOwnWindow = std::chrono::minutes(1);

std::string site_of_address(std::string_view address) {
  auto url = Url::parse(address);
  if (!url) return {};
  if (!url->host()) return url->scheme() + ":";
  // Host names differ in case alone as written, never as sites.
  std::string host = *url->host();
  std::transform(host.begin(), host.end(), host.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  std::string site = url->scheme() + "://" + host;
  if (const auto port = url->port_or_none_if_default()) site += ":" + std::to_string(*port);
  return site;
}

}  // namespace

DownloadLimit::DownloadLimit(std::optional<Url> app_location)
    : app_location_(std::move(app_location)),
      own_site_(app_location_
                    ? site_of_address(app_location_->str())
                    : std::string(access::kAssetScheme) + "://" + std::string(access::kShellHost)) {
}

std::string DownloadLimit::site_of(std::string_view address) const {
  if (access::classify_origin(address, app_location_).kind == access::Origin::Kind::Local) {
    return own_site_;
  }
  return site_of_address(address);
}

DownloadLimit::Site* DownloadLimit::site_for(std::string_view site) {
  if (auto found = sites_.find(site); found != sites_.end()) return &found->second;
  if (sites_.size() >= kMaxSites) {
    // Room for a new site is made by forgetting one that was never asked about; the answers
    // the user gave are kept.
    const auto idle = std::find_if(sites_.begin(), sites_.end(), [](const auto& entry) {
      return entry.second.state == State::Open;
    });
    if (idle == sites_.end()) return nullptr;
    sites_.erase(idle);
  }
  return &sites_[std::string(site)];
}

DownloadVerdict DownloadLimit::download(std::string_view site_name, std::uint64_t id,
                                        Clock::time_point now) {
  const bool own = site_name == own_site_;
  Site* site = site_for(site_name);
  if (site == nullptr) return DownloadVerdict::Refuse;
  switch (site->state) {
    case State::Allowed:
      return DownloadVerdict::Start;
    case State::Denied:
    case State::Asking:  // one download waits for the answer; more would hold more connections
      return DownloadVerdict::Refuse;
    case State::Open:
      break;
  }
  if (own) {
    while (!site->recent.empty() && now - site->recent.front() >= kOwnWindow) {
      site->recent.pop_front();
    }
  }
  if (site->recent.size() < (own ? kOwnPerMinute : kForeign)) {
    site->recent.push_back(now);
    return DownloadVerdict::Start;
  }
  site->state = State::Asking;
  site->held = id;
  return DownloadVerdict::Ask;
}

void DownloadLimit::user_acted(std::string_view site) {
  const auto found = sites_.find(site);
  if (found != sites_.end() && found->second.state == State::Open) found->second.recent.clear();
}

std::optional<std::uint64_t> DownloadLimit::answer(std::string_view site, bool allow) {
  const auto found = sites_.find(site);
  if (found == sites_.end() || found->second.state != State::Asking) return std::nullopt;
  found->second.state = allow ? State::Allowed : State::Denied;
  return std::exchange(found->second.held, std::nullopt);
}

void DownloadLimit::forget(std::uint64_t id) {
  for (auto& [name, site] : sites_) {
    if (site.held == id) site.held.reset();
  }
}

std::string download_question(std::string_view site) {
  const auto authority = site.find("://");
  const std::string_view who =
      authority == std::string_view::npos ? std::string_view() : site.substr(authority + 3);
  if (who.empty()) return platform::tr("This page wants to download several files");
  // TRANSLATORS: {site} is the name of the site, such as example.com.
  return platform::fill(platform::tr("{site} wants to download several files"), {{"site", who}});
}

}  // namespace lumex::backend
