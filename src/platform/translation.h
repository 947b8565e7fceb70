#pragma once
// lumex's own texts in the user's language, from gettext catalogues (domain "lumex"). Only texts
// that the user reads in lumex's own widgets and pages go through here: a text the page can see
// (error texts, answers, the menu texts a page reads back) is part of the bridge's contract and
// never passes through a catalogue.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// Marks a text for the catalogue template where it is defined as data, to be translated with
// platform::tr where it is shown.
#define N_(text) text

namespace lumex::platform {

// Applies the user's language to messages and finds the catalogues: "locale" beside the program (a
// build tree), else "../share/locale" from it (an installed or unpacked package), else the system's
// folder. Called once at start, before any text is translated.
void start_translations();
// Uses the catalogues under `folder` (<folder>/<language>/LC_MESSAGES/lumex.mo) from now on.
void use_catalogues(const std::string& folder);

// `text` in the user's language, or `text` itself when no catalogue has it.
const char* tr(const char* text);
// The form of a text with a count for `count` in the user's language (`plural` in English for
// every count but 1).
const char* tr_n(const char* singular, const char* plural, unsigned long count);

// `text` with each "{name}" slot replaced by its value. Translations keep the slots, so the
// order of the words around them is the language's own.
inline std::string fill(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out(text);
  for (const auto& [name, value] : values) {
    const std::string slot = "{" + std::string(name) + "}";
    for (auto at = out.find(slot); at != std::string::npos;
         at = out.find(slot, at + value.size())) {
      out.replace(at, slot.size(), value);
    }
  }
  return out;
}

}  // namespace lumex::platform
