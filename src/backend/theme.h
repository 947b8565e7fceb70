#pragma once
// Whether the desktop theme a window is drawn with is light or dark, read from its names. A theme
// forced on the process ("Name" or "Name:variant", such as "Adwaita:dark") wins over the desktop's
// settings, which are its theme's name and whether applications should prefer the dark variant.

#include <optional>
#include <string_view>

namespace lumex::backend {

struct ThemeNames {
  std::optional<std::string_view> forced;  // the theme forced on the process, when set
  std::string_view name;                   // the desktop's theme name
  bool prefer_dark = false;                // the desktop asks for dark variants
};

// "dark" for a dark variant (":dark") or a theme whose name ends in "-dark" (any letter case),
// and, unless a theme is forced, when the desktop prefers dark; otherwise "light". An empty
// forced theme counts as none.
std::string_view theme_of(const ThemeNames& names);

}  // namespace lumex::backend
