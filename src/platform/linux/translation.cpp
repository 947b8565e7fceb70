// gettext catalogues through the C library's own gettext.
#include "platform/translation.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/dirs.h"

namespace lumex::platform {

namespace {

constexpr const char* kDomain = "lumex";
constexpr const char* kSystemCatalogues = "/usr/share/locale";

std::optional<std::string> catalogues_beside_program() {
  const auto program = directory(Dir::Resource);
  if (!program) return std::nullopt;
  const std::filesystem::path folder(*program);
  std::error_code error;
  for (const auto& candidate : {folder / "locale", folder / ".." / "share" / "locale"}) {
    if (std::filesystem::is_directory(candidate, error)) {
      return candidate.lexically_normal().string();
    }
  }
  return std::nullopt;
}

}  // namespace

void start_translations() {
  // Messages only: number formats and the like stay as they were until the toolkit applies the
  // whole locale, so nothing that runs before it reads numbers differently.
  std::setlocale(LC_MESSAGES, "");
  use_catalogues(catalogues_beside_program().value_or(kSystemCatalogues));
}

void use_catalogues(const std::string& folder) {
  bindtextdomain(kDomain, folder.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* tr(const char* text) { return dgettext(kDomain, text); }

const char* tr_n(const char* singular, const char* plural, unsigned long count) {
  return dngettext(kDomain, singular, plural, count);
}

}  // namespace lumex::platform
