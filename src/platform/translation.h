#pragma once
// lumex's own texts in the user's language, from gettext catalogues (domain "lumex"). Only texts
// that the user reads in lumex's own widgets and pages go through here: a text the page can see
// (error texts, answers, the menu texts a page reads back) is part of the bridge's contract and
// never passes through a catalogue.

#include <algorithm>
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
  // One pass over `text`: a value is never read for slots, whatever it holds.
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto open = text.find('{', at);
    const auto close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(text, at, open - at);
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const auto* value = std::find_if(values.begin(), values.end(),
                                     [name](const auto& entry) { return entry.first == name; });
    if (value != values.end()) {
      out += value->second;
    } else {
      out.append(text, open, close - open + 1);
    }
    at = close + 1;
  }
  out.append(text, std::min(at, text.size()));
  return out;
}

}  // namespace lumex::platform
