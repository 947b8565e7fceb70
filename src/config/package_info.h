#pragma once
// Package information: what the page and the About panel show as the application's name and
// version.

#include <string>
#include <string_view>

#include "base/result.h"
#include "config/config_record.h"
#include "config/semver.h"

namespace lumex::config {

struct PackageInfo {
  std::string name;  // copy of the record's productName
  SemVer version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;

  // From the record: its productName and its version text parsed as a semantic version. Fails
  // when the version is absent or not a semantic version.
  static Result<PackageInfo> create(const ConfigRecord& record);

  // major.minor.patch, with any pre-release and build parts.
  std::string version_text() const { return version.to_string(); }
};

}  // namespace lumex::config
