/*
 * Checks how the desktop's locale variables and the list of installed dictionaries become an
 * ordered list of spelling languages. One table pairs variable values with the expected result,
 * and one loop runs its rows against the same installed list.
 */
#include "backend/spelling.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

using Names = std::vector<std::string>;

TEST(Spelling, TheDesktopsLanguagesWithAnInstalledDictionaryInTheUsersOrder) {
  // The order matters to the rows: de_AT stands before de_DE and en_AU before en_US, so taking the
  // first matching region would fail the rows that expect de_DE and en_US.
  const Names installed{"de_AT", "de_DE", "en_AU", "en_GB", "en_US", "fr", "pt_BR"};
  struct Case {
    const char* name;
    // The rows fill this in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
    LocaleVariables locale;
    Names chosen;
  };
  const Case cases[] = {
      {"the locale alone", {"", "", "", "en_US.UTF-8"}, {"en_US"}},
      {"LC_ALL over LC_MESSAGES over LANG", {"", "de_DE.UTF-8", "fr_FR", "en_US"}, {"de_DE"}},
      {"LC_MESSAGES over LANG", {"", "", "fr_FR.UTF-8", "en_US"}, {"fr"}},
      {"LANGUAGE first, the locale last, each once",
       {"pt_BR:en_GB:en", "", "", "en_GB.UTF-8"},
       {"pt_BR", "en_GB"}},
      {"English without region is American English", {"en", "", "", "en_IE"}, {"en_US"}},
      {"else the first of the language's regions", {"", "", "", "pt"}, {"pt_BR"}},
      {"a language without region takes its usual region's", {"de", "", "", "de_CH"}, {"de_DE"}},
      {"a region without a dictionary takes the language's own",
       {"", "", "", "fr_CA.UTF-8@euro"},
       {"fr"}},
      {"no dictionary at all", {"", "", "", "ja_JP.UTF-8"}, {}},
      {"LANGUAGE is not read under the plain locale", {"de", "", "", "C.UTF-8"}, {}},
      {"nothing set", {}, {}},
      {"empty and plain entries in LANGUAGE", {"::C:en_US", "", "", "de_AT"}, {"en_US", "de_AT"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spelling_languages(c.locale, installed), c.chosen) << c.name;
  }
}

}  // namespace
}  // namespace lumex::backend
