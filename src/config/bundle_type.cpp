/*
 * Turns the executable's package marker into a package-kind name: the marker is read from the
 * platform cell, then matched against the known texts. Matching is case-sensitive, so "deb" falls
 * back to app just as "UNK" does.
 */
#include "config/bundle_type.h"

#include "platform/bundle_marker.h"

namespace lumex::config {

std::string_view package_kind(std::string_view marker) {
  if (marker.size() != 3) return package_kind_name(PackageKind::App);
  if (marker == "DEB") return package_kind_name(PackageKind::Deb);
  if (marker == "RPM") return package_kind_name(PackageKind::Rpm);
  if (marker == "APP") return package_kind_name(PackageKind::AppImage);
  if (marker == "MSI") return package_kind_name(PackageKind::Msi);
  if (marker == "NSS") return package_kind_name(PackageKind::Nsis);
  return package_kind_name(PackageKind::App);
}

std::string_view bundle_marker() { return platform::bundle_marker(); }

std::string_view bundle_type() { return package_kind(bundle_marker()); }

}  // namespace lumex::config
