#pragma once
// An absolute URL parsed with GLib's URI parser (RFC 3986). Immutable, cheap to copy.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace lumex {

class Url {
 public:
  Url() = default;
  // Parses an absolute URL; fails with the parser's message for anything else.
  static Result<Url> parse(std::string_view text);

  const std::string& str() const { return text_; }       // normalised text form
  const std::string& scheme() const { return scheme_; }  // lower case
  const std::optional<std::string>& host() const { return host_; }
  // The port, if any; scheme normalisation fills in the scheme's default (https 443, ...).
  std::optional<int> port() const { return port_; }
  // The port with the scheme's default port counted as no port (http 80, https 443, ...).
  std::optional<int> port_or_none_if_default() const;
  const std::string& path() const { return path_; }
  bool empty() const { return text_.empty(); }

  friend bool operator==(const Url& a, const Url& b) { return a.text_ == b.text_; }

 private:
  std::string text_, scheme_, path_;
  std::optional<std::string> host_;
  std::optional<int> port_;
};

}  // namespace lumex
