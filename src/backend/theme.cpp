#include "backend/theme.h"

#include <algorithm>
#include <cctype>

#include "base/ascii.h"

namespace lumex::backend {

namespace {

constexpr std::string_view kDarkSuffix = "-dark";

bool dark_name(std::string_view name) {
  if (name.size() < kDarkSuffix.size()) return false;
  const std::string_view end = name.substr(name.size() - kDarkSuffix.size());
  return ascii_iequals(end, kDarkSuffix);
}

}  // namespace

std::string_view theme_of(const ThemeNames& names) {
  bool dark = false;
  if (names.forced && !names.forced->empty()) {
    // The variant follows the last ":" and is looked up as written: "Adwaita:Dark" has no dark
    // variant, and a forced theme leaves the desktop's preference unread.
    const std::string_view forced = *names.forced;
    const auto colon = forced.rfind(':');
    const std::string_view name = forced.substr(0, colon);
    const bool dark_variant = colon != std::string_view::npos && forced.substr(colon + 1) == "dark";
    dark = dark_variant || dark_name(name);
  } else {
    dark = names.prefer_dark || dark_name(names.name);
  }
  return dark ? "dark" : "light";
}

}  // namespace lumex::backend
