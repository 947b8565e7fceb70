#pragma once
// Which languages text fields are spell-checked in: the desktop's languages, in the order the
// user gave them, each one whose dictionary is installed.

#include <string>
#include <string_view>
#include <vector>

namespace lumex::backend {

// The locale variables as the environment has them (empty when unset).
struct LocaleVariables {
  std::string language;  // LANGUAGE: a colon-separated list of preferences
  std::string lc_all;
  std::string lc_messages;
  std::string lang;
};

// The dictionaries (as named by the spelling library, such as "en_US" or "de") to check in. A
// language given with a region takes its own dictionary, else the language's without region; one
// given without a region takes the language's own, else its usual region's ("de" -> "de_DE"),
// else the first installed one of that language. LANGUAGE counts only when the locale is not the
// plain "C" one, as for the desktop's translations.
std::vector<std::string> spelling_languages(const LocaleVariables& locale,
                                            const std::vector<std::string>& installed);

}  // namespace lumex::backend
