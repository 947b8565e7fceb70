#include "access/origin.h"

#include <algorithm>
#include <string>

namespace lumex::access {

namespace {

bool same_host(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && !b;
  return std::ranges::equal(*a, *b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// A base has an authority or an absolute path; "mailto:x" or "data:..." cannot serve as one.
bool hierarchical(const Url& url) { return url.host() || url.path().starts_with('/'); }

bool under_base(const Url& address, const Url& base) {
  return hierarchical(base) && address.scheme() == base.scheme() &&
         same_host(address.host(), base.host()) &&
         address.port_or_none_if_default() == base.port_or_none_if_default();
}

const Url& asset_address() {
  static const Url url =
      Url::parse(std::string(kAssetScheme) + "://" + std::string(kAssetHost)).value();
  return url;
}

}  // namespace

Origin classify_origin(std::string_view page_url, const std::optional<Url>& frontend_location) {
  Result<Url> parsed = Url::parse(page_url);
  if (!parsed) return Origin::remote(std::string(page_url));
  const Url& address = *parsed;
  const Url& asset = asset_address();
  if (address.scheme() == asset.scheme() && same_host(address.host(), asset.host())) {
    return Origin::local();
  }
  if (under_base(address, frontend_location ? *frontend_location : asset)) return Origin::local();
  if (std::ranges::find(kShellSchemes, address.scheme()) != kShellSchemes.end()) {
    return Origin::local();
  }
  return Origin::remote(std::string(page_url));
}

}  // namespace lumex::access
