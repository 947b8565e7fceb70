#include "config/bundle_type.h"

#include <cstddef>
#include <cstdint>

namespace lumex::config {

namespace {

// A distinct array (not a string literal) so no other constant shares its bytes when a
// packaging step rewrites them.
constexpr char kBuiltMarker[3] = {'U', 'N', 'K'};

struct MarkerCell {
  const char* text;
  std::size_t length;
};
static_assert(sizeof(MarkerCell) == 16);

// `used` keeps the cell even though only volatile reads refer to it.
__attribute__((section("lumex_bundle_kind"), used)) constinit MarkerCell lumex_bundle_marker{
    kBuiltMarker, sizeof kBuiltMarker};

}  // namespace

std::string_view package_kind(std::string_view marker) {
  if (marker.size() != 3) return package_kind_name(PackageKind::App);
  if (marker == "DEB") return package_kind_name(PackageKind::Deb);
  if (marker == "RPM") return package_kind_name(PackageKind::Rpm);
  if (marker == "APP") return package_kind_name(PackageKind::AppImage);
  if (marker == "MSI") return package_kind_name(PackageKind::Msi);
  if (marker == "NSS") return package_kind_name(PackageKind::Nsis);
  return package_kind_name(PackageKind::App);
}

std::string_view bundle_marker() {
  // Volatile reads: the cell may have been rewritten after compilation, so its value must not be
  // folded into the code.
  const volatile MarkerCell& cell = lumex_bundle_marker;
  const char* text = cell.text;
  std::size_t length = cell.length;
  return {text, length};
}

std::string_view bundle_type() { return package_kind(bundle_marker()); }

}  // namespace lumex::config
