#include "base/url.h"

#include <glib.h>

#include <string_view>

namespace lumex {

namespace {
std::optional<int> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}
}  // namespace

Result<Url> Url::parse(std::string_view text) {
  std::string owned(text);
  GError* error = nullptr;
  GUri* uri = g_uri_parse(
      owned.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE),
      &error);
  if (uri == nullptr) {
    std::string message = error != nullptr ? error->message : "invalid URL";
    g_clear_error(&error);
    return Error{message};
  }
  Url url;
  // Some addresses parse but have no text form (a path starting "//" without an authority, as
  // in "about:/.//x"): nothing can be judged or opened by them, so they do not parse here either.
  // GLib would refuse to write one with a critical warning; it is not asked to.
  const std::string_view path = g_uri_get_path(uri);
  char* normalised =
      g_uri_get_host(uri) == nullptr && path.starts_with("//") ? nullptr : g_uri_to_string(uri);
  if (normalised == nullptr) {
    g_uri_unref(uri);
    return Error{"the URL has no text form"};
  }
  url.text_ = normalised;
  g_free(normalised);
  url.scheme_ = g_uri_get_scheme(uri);
  for (char& c : url.scheme_) c = static_cast<char>(g_ascii_tolower(c));
  if (const char* host = g_uri_get_host(uri)) url.host_ = host;
  if (int port = g_uri_get_port(uri); port != -1) url.port_ = port;
  url.path_ = g_uri_get_path(uri);
  g_uri_unref(uri);
  return url;
}

std::optional<int> Url::port_or_none_if_default() const {
  if (port_ && port_ == default_port(scheme_)) return std::nullopt;
  return port_;
}

}  // namespace lumex
