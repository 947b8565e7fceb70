// Texts a page can see stay the bridge's own in every language: with the German catalogue in use,
// lumex's own texts are German, while every error text a page receives, and the default menu's
// texts as a page reads them, are the contract's, word for word.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "backend/load_failure.h"
#include "backend/menu_model.h"
#include "backend/menu_tree.h"
#include "bridge/errors.h"
#include "platform/translation.h"

namespace lumex {
namespace {

class InGerman : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANGUAGE", "de", 1);
    std::setlocale(LC_ALL, "");
    platform::use_catalogues(LUMEX_LOCALE_DIR);
  }
  static void TearDownTestSuite() {
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
  }
};

TEST_F(InGerman, LumexsOwnTextsAreGerman) {
  // Without this, a catalogue that failed to load would let every check below pass unseen.
  EXPECT_STREQ(platform::tr("Undo"), "Rückgängig");
  EXPECT_STREQ(platform::tr_n("{count} byte", "{count} bytes", 1), "{count} Byte");
  // Sentences are the language's own, with the values in their places.
  backend::LoadFailure failure;
  failure.address = "https://live.pavin.app/";
  failure.kind = backend::LoadFailureKind::NotSecure;
  failure.certificate = backend::CertificateFault::Expired;
  EXPECT_EQ(backend::load_failure_text(failure),
            "Die Verbindung zu live.pavin.app ist nicht sicher, daher wurde die Seite nicht "
            "geladen. Das Zertifikat des Servers ist abgelaufen.");
}

TEST_F(InGerman, ErrorTextsAreTheContracts) {
  namespace errors = bridge::errors;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {errors::command_not_found("nope"), "Command nope not found"},
      {errors::plugin_not_found("nope"), "plugin nope not found"},
      {errors::not_allowed("plugin:window|close"),
       "Command plugin:window|close not allowed by ACL"},
      {errors::invalid_args("plugin:menu|text", "text", "missing field `rid`"),
       "invalid args `plugin:menu|text` for command `text`: missing field `rid`"},
      {errors::missing_key("greet", "name"), "command greet missing required key name"},
      {errors::invalid_type("string \"a\"", "u32"), "invalid type: string \"a\", expected u32"},
      {errors::window_not_found("other"), "window not found: other"},
      {errors::webview_not_found("other"), "webview not found: other"},
      {errors::resource_not_found(7), "resource not found: 7"},
      {std::string(errors::kInvalidMessage), "invalid bridge message"},
      {std::string(errors::kMenuTooDeep), "a menu cannot nest more than 16 levels deep"},
      {std::string(errors::kForgottenAnswer),
       "internal error: the command finished without an answer"},
  };
  for (const auto& [text, contract] : cases) {
    EXPECT_EQ(text, contract);
    // No catalogue holds it, so no later change can hand it to one unnoticed.
    EXPECT_STREQ(platform::tr(contract.c_str()), contract.c_str()) << contract;
  }
}

TEST_F(InGerman, DefaultMenuKeepsTheContractsTextsAndShowsGerman) {
  const auto model = backend::default_menu("PAVIN", "0.1.0", "PAVIN", std::nullopt);
  int next = 0;
  const auto root = backend::menu_tree(model, [&next] { return std::to_string(++next); });
  // (submenu, stored text the page reads, text the menu bar shows)
  const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
      {"PAVIN", "About PAVIN", "Über PAVIN"},
      {"PAVIN", "Hide PAVIN", "PAVIN ausblenden"},
      {"PAVIN", "Quit PAVIN", "PAVIN beenden"},
      {"File", "C&lose Window", "Fenster &schließen"},
      {"Edit", "Undo", "Rückgängig"},
      {"Edit", "&Copy", "&Kopieren"},
      {"Edit", "Select &All", "&Alles auswählen"},
      {"Window", "&Minimize", "&Minimieren"},
  };
  std::vector<std::tuple<std::string, std::string, std::string>> found;
  std::vector<std::string> titles, shown_titles;
  for (const auto& submenu : root->items()) {
    titles.push_back(submenu->text);
    shown_titles.push_back(submenu->shown.empty() ? submenu->text : submenu->shown);
    for (const auto& item : submenu->items()) {
      found.emplace_back(submenu->text, item->text, item->shown);
    }
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"PAVIN", "File", "Edit", "View", "Window", "Help"}));
  EXPECT_EQ(shown_titles, (std::vector<std::string>{"PAVIN", "Datei", "Bearbeiten", "Ansicht",
                                                    "Fenster", "Hilfe"}));
  for (const auto& item : expected) {
    EXPECT_NE(std::find(found.begin(), found.end(), item), found.end()) << std::get<1>(item);
  }
}

}  // namespace
}  // namespace lumex
