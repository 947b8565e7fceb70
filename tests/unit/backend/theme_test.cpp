#include "backend/theme.h"

#include <optional>
#include <string_view>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

TEST(Theme, ReadFromTheForcedThemeElseTheDesktopsSettings) {
  const std::optional<std::string_view> unset;
  const struct {
    ThemeNames names;
    std::string_view theme;
  } cases[] = {
      {{unset, "Adwaita", false}, "light"},
      {{unset, "Adwaita", true}, "dark"},
      {{unset, "Adwaita-dark", false}, "dark"},
      {{unset, "Arc-Dark", false}, "dark"},
      {{unset, "darkness", false}, "light"},
      {{unset, "-dark", false}, "dark"},
      {{unset, "", false}, "light"},
      // A forced "Name:variant": the toolkit draws the variant (the desktop's name stays put).
      {{"Adwaita:dark", "Adwaita", false}, "dark"},
      {{"Adwaita-dark", "Adwaita", false}, "dark"},
      {{"HighContrast:dark", "Adwaita", false}, "dark"},
      // Variants are looked up as written; only the last ":" separates one.
      {{"Adwaita:Dark", "Adwaita", false}, "light"},
      {{"Adwaita:dark:x", "Adwaita", false}, "light"},
      {{"Adwaita:", "Adwaita", false}, "light"},
      // A forced theme wins over the desktop's preference and name.
      {{"Adwaita", "Adwaita", true}, "light"},
      {{"Adwaita", "Adwaita-dark", false}, "light"},
      // Forced but empty counts as not forced.
      {{"", "Adwaita", true}, "dark"},
      {{"", "Adwaita", false}, "light"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(theme_of(c.names), c.theme)
        << "forced " << c.names.forced.value_or("<unset>") << ", name " << c.names.name
        << ", prefer dark " << c.names.prefer_dark;
  }
}

}  // namespace
}  // namespace lumex::backend
