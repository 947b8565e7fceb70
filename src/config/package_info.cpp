/*
 * Combines the record's product name and parsed version with fixed package texts. A missing
 * product name becomes an empty string, whereas a missing or malformed version is an error.
 */
#include "config/package_info.h"

namespace lumex::config {

namespace {
// PackageInfo keeps views of these texts, which stay valid because string literals live as long as
// the program.
constexpr std::string_view kAuthors = "you";
constexpr std::string_view kDescription = "A lumex app";
constexpr std::string_view kPackageName = "lumex";
}  // namespace

Result<PackageInfo> PackageInfo::create(const ConfigRecord& record) {
  if (!record.version) return Error{"the configuration record has no version"};
  auto version = SemVer::parse(*record.version);
  if (!version) return version.error();
  return PackageInfo{record.product_name.value_or(std::string{}), std::move(*version), kAuthors,
                     kDescription, kPackageName};
}

}  // namespace lumex::config
