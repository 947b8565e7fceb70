#pragma once
// The package-kind marker in a built lumex executable: a 16-byte cell {address, length} alone in
// the ELF section `lumex_bundle_kind`, pointing at three capital letters ("UNK" as built). A
// packaging step rewrites the letters ("DEB" in a Debian package) so the installed program can
// tell which kind of package it came in.
//
// The cell is found through the section table only, never by searching for bytes, and a file
// whose cell is missing or malformed is refused. Only 64-bit little-endian ELF files are read.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace lumex::packaging {

inline constexpr std::string_view kMarkerSection = "lumex_bundle_kind";

// Where the marker's letters lie in the file, and what they are now.
struct MarkerSite {
  std::uint64_t offset = 0;
  std::string letters;
};

// The letters' site, or a message saying why the file is refused.
std::variant<MarkerSite, std::string> find_marker(std::span<const std::uint8_t> elf);

// Rewrites the letters of the executable at `path` to `kind` (three capital ASCII letters) in
// place and changes no other byte. Returns the site as it was before, or a message saying why
// nothing was written.
std::variant<MarkerSite, std::string> set_marker(const std::string& path, std::string_view kind);

}  // namespace lumex::packaging
