// The marker cell in a named ELF section.
#include "platform/bundle_marker.h"

#include <cstddef>

namespace lumex::platform {

// A C identifier, so the linker also provides `__start_lumex_bundle_kind` and
// `__stop_lumex_bundle_kind`.
const std::string_view kBundleSection = "lumex_bundle_kind";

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

std::string_view bundle_marker() {
  // Volatile reads: the cell may have been rewritten after compilation, so its value must not be
  // folded into the code.
  const volatile MarkerCell& cell = lumex_bundle_marker;
  const char* text = cell.text;
  std::size_t length = cell.length;
  return {text, length};
}

}  // namespace lumex::platform
