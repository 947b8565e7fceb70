#include "backend/menu_translation.h"

#include <array>
#include <utility>

#include "platform/translation.h"

namespace lumex::backend {

namespace {

// Stored texts as they are, and the catalogue's text for each.
constexpr std::array<std::pair<std::string_view, const char*>, 15> kTexts = {{
    // TRANSLATORS: menu texts. "&" marks the letter that chooses the item from the keyboard; keep
    // one in a text that has one.
    {"File", N_("File")},
    {"Edit", N_("Edit")},
    {"View", N_("View")},
    {"Window", N_("Window")},
    {"Help", N_("Help")},
    {"C&lose Window", N_("C&lose Window")},
    {"Undo", N_("Undo")},
    {"Redo", N_("Redo")},
    {"Cu&t", N_("Cu&t")},
    {"&Copy", N_("&Copy")},
    {"&Paste", N_("&Paste")},
    {"Select &All", N_("Select &All")},
    {"Toggle Full Screen", N_("Toggle Full Screen")},
    {"&Minimize", N_("&Minimize")},
    {"Zoom", N_("Zoom")},
}};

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
  for (const auto& [text, msgid] : kTexts) {
    if (stored == text) return platform::tr(msgid);
  }
  for (const auto& [prefix, msgid] : kNamed) {
    if (stored.size() > prefix.size() && stored.starts_with(prefix)) {
      return platform::fill(platform::tr(msgid), {{"name", stored.substr(prefix.size())}});
    }
  }
  return {};
}

}  // namespace lumex::backend
