#include "backend/menu_translation.h"

#include <array>
#include <utility>

#include "platform/translation.h"

namespace lumex::backend {

namespace {

// Stored texts that the catalogue holds as they are (the text is its own message id).
constexpr std::array<const char*, 15> kTexts = {
    // TRANSLATORS: menu texts. "&" marks the letter that chooses the item from the keyboard; keep
    // one in a text that has one.
    N_("File"),
    N_("Edit"),
    N_("View"),
    N_("Window"),
    N_("Help"),
    N_("C&lose Window"),
    N_("Undo"),
    N_("Redo"),
    N_("Cu&t"),
    N_("&Copy"),
    N_("&Paste"),
    N_("Select &All"),
    N_("Toggle Full Screen"),
    N_("&Minimize"),
    N_("Zoom"),
};

// Texts that end with the application's name: the stored prefix, and the catalogue's text with
// a slot for the name (other languages put it elsewhere).
constexpr std::array<std::pair<std::string_view, const char*>, 3> kNamed = {{
    // TRANSLATORS: {name} is the application's name, PAVIN.
    {"About ", N_("About {name}")},
    {"Hide ", N_("Hide {name}")},
    {"Quit ", N_("Quit {name}")},
}};

}  // namespace

std::string translated_menu_text(std::string_view stored) {
  for (const char* msgid : kTexts) {
    if (stored == msgid) return platform::tr(msgid);
  }
  for (const auto& [prefix, msgid] : kNamed) {
    if (stored.size() > prefix.size() && stored.starts_with(prefix)) {
      return platform::fill(platform::tr(msgid), {{"name", stored.substr(prefix.size())}});
    }
  }
  return {};
}

}  // namespace lumex::backend
