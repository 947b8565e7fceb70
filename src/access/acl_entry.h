#pragma once
// One admission rule of the allowed- or denied-command table, and the calling origin it is
// matched against.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumex::access {

// Where a call comes from: one of the application's own pages, or another page (with its URL).
struct Origin {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::string url;  // set for Remote
  static Origin local() { return {}; }
  static Origin remote(std::string url) { return {Kind::Remote, std::move(url)}; }
};

struct AclEntry {
  std::optional<std::uint64_t> scope_id;
  std::vector<std::string> windows;   // shell-style glob patterns for the window label
  std::vector<std::string> webviews;  // shell-style glob patterns for the web-view label
  // Local entries admit local callers; remote entries carry a URL pattern for remote callers.
  bool remote = false;
  std::string remote_url_pattern;

  friend bool operator==(const AclEntry&, const AclEntry&) = default;
};

}  // namespace lumex::access
