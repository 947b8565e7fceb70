#include "access/origin.h"

#include <algorithm>
#include <string>

#include "base/ascii.h"

namespace lumex::access {

namespace {

bool same_host(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && !b;
  return ascii_iequals(*a, *b);
}

// A base has an authority or an absolute path; "mailto:x" or "data:..." cannot serve as one.
bool hierarchical(const Url& url) { return url.host() || url.path().starts_with('/'); }

bool under_base(const Url& address, const Url& base) {
  return hierarchical(base) && address.scheme() == base.scheme() &&
         same_host(address.host(), base.host()) &&
         address.port_or_none_if_default() == base.port_or_none_if_default();
}

// The engine reads a backslash in an authority as the start of the path, where the URI grammar
// takes it as part of the user name: in https://evil.example\@app/ the page is on evil.example
// but the parser's host is "app". Such an address is never taken for one of ours.
bool ambiguous_authority(std::string_view text) {
  const auto start = text.find("://");
  if (start == std::string_view::npos) return false;
  const std::string_view rest = text.substr(start + 3);
  return rest.substr(0, rest.find_first_of("/?#")).find('\\') != std::string_view::npos;
}

const Url& asset_address() {
  static const Url url =
      Url::parse(std::string(kAssetScheme) + "://" + std::string(kShellHost)).value();
  return url;
}

}  // namespace

bool on_shell_scheme(const Url& url) {
  return std::ranges::find(kShellSchemes, url.scheme()) != kShellSchemes.end();
}

bool is_shell_address(std::string_view url) {
  // Judged on the text as written: the parser decodes escapes in a host, where the engine keeps
  // them in the host of a custom scheme.
  const Result<Url> parsed = Url::parse(url);
  if (!parsed || !on_shell_scheme(*parsed)) return false;
  const std::string_view rest = url.substr(parsed->scheme().size());
  if (!rest.starts_with("://")) return false;
  return rest.substr(3, rest.substr(3).find_first_of("/?#")) == kShellHost;
}

Origin classify_origin(std::string_view page_url, const std::optional<Url>& frontend_location) {
  Result<Url> parsed = Url::parse(page_url);
  if (!parsed || ambiguous_authority(page_url)) return Origin::remote(std::string(page_url));
  const Url& address = *parsed;
  if (on_shell_scheme(address)) {
    return is_shell_address(page_url) ? Origin::local() : Origin::remote(std::string(page_url));
  }
  if (under_base(address, frontend_location ? *frontend_location : asset_address())) {
    return Origin::local();
  }
  return Origin::remote(std::string(page_url));
}

}  // namespace lumex::access
