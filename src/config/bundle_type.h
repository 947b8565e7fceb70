#pragma once
// The package-kind marker: three ASCII letters that name the kind of package the executable was
// shipped in; platform/bundle_marker.h keeps the cell that points at them.

#include <array>
#include <string_view>

namespace lumex::config {

enum class PackageKind { Deb, Rpm, AppImage, Msi, Nsis, App, Dmg };

// Every package-kind name, in order. "dmg" is never answered by `package_kind`.
inline constexpr std::array<std::string_view, 7> kPackageKindNames = {
    "deb", "rpm", "appimage", "msi", "nsis", "app", "dmg"};

constexpr std::string_view package_kind_name(PackageKind kind) {
  return kPackageKindNames[static_cast<std::size_t>(kind)];
}

// The package-kind name for a marker text: "DEB" deb, "RPM" rpm, "APP" appimage, "MSI" msi,
// "NSS" nsis; anything else (including a text whose length is not 3) app.
std::string_view package_kind(std::string_view marker);

// The marker as it stands in the executable ("UNK" as built).
std::string_view bundle_marker();

// The package-kind name of this executable's marker.
std::string_view bundle_type();

}  // namespace lumex::config
