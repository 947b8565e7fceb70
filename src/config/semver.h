#pragma once
// Semantic versions: major.minor.patch, optional pre-release identifiers after "-" and optional
// build metadata after "+", each a dot-separated list of [0-9A-Za-z-]+ identifiers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace lumex::config {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // numeric identifiers have no leading zeros
  std::vector<std::string> build;        // compared by text; leading zeros allowed

  // Fails with a message naming the text and what is wrong with it.
  static Result<SemVer> parse(std::string_view text);

  // The canonical text form ("1.2.3-alpha.1+build.5").
  std::string to_string() const;

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

}  // namespace lumex::config
