#pragma once
// The package-kind marker cell: a 16-byte {address, length} cell in a data section of its own,
// so a packaging step can find it in the finished executable and rewrite the text it points at.

#include <string_view>

namespace lumex::platform {

// Name of the section that holds the marker cell in this platform's executable format.
extern const std::string_view kBundleSection;

// The marker as it stands in the executable ("UNK" as built), read so that a rewritten cell is
// seen.
std::string_view bundle_marker();

}  // namespace lumex::platform
