#include "backend/spelling.h"

#include <algorithm>
#include <cctype>

namespace lumex::backend {

namespace {

// "en_US.UTF-8@euro" -> "en_US"; the plain locale and empty entries name no language.
std::string language_tag(std::string_view entry) {
  entry = entry.substr(0, entry.find_first_of(".@"));
  if (entry.empty() || entry == "C" || entry == "POSIX") return {};
  return std::string(entry);
}

std::vector<std::string_view> split(std::string_view list) {
  std::vector<std::string_view> parts;
  while (!list.empty()) {
    const auto colon = list.find(':');
    parts.push_back(list.substr(0, colon));
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return parts;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string dictionary_for(const std::string& tag, const std::vector<std::string>& installed) {
  if (has(installed, tag)) return tag;
  const auto underscore = tag.find('_');
  if (underscore != std::string::npos) {
    const std::string base = tag.substr(0, underscore);
    return has(installed, base) ? base : std::string();
  }
  // The region a language is mostly written in: its own name in capitals, but for English.
  std::string usual = tag == "en" ? "en_US" : tag + "_" + tag;
  std::transform(usual.begin() + static_cast<std::ptrdiff_t>(tag.size()) + 1, usual.end(),
                 usual.begin() + static_cast<std::ptrdiff_t>(tag.size()) + 1,
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (has(installed, usual)) return usual;
  std::vector<std::string> regional;
  for (const std::string& name : installed) {
    if (name.size() > tag.size() && name.compare(0, tag.size(), tag) == 0 &&
        name[tag.size()] == '_') {
      regional.push_back(name);
    }
  }
  return regional.empty() ? std::string() : *std::min_element(regional.begin(), regional.end());
}

}  // namespace

std::vector<std::string> spelling_languages(const LocaleVariables& locale,
                                            const std::vector<std::string>& installed) {
  // The first of these that is set is the locale of the desktop's messages.
  std::string_view messages = locale.lc_all;
  if (messages.empty()) messages = locale.lc_messages;
  if (messages.empty()) messages = locale.lang;
  const std::string own = language_tag(messages);

  std::vector<std::string> wanted;
  if (!own.empty()) {
    for (std::string_view entry : split(locale.language)) wanted.push_back(language_tag(entry));
  }
  wanted.push_back(own);

  std::vector<std::string> chosen;
  for (const std::string& tag : wanted) {
    if (tag.empty()) continue;
    // A language without region is already served by a dictionary of one of its regions.
    const bool served = std::any_of(chosen.begin(), chosen.end(), [&tag](const std::string& name) {
      return name.size() > tag.size() && name.compare(0, tag.size(), tag) == 0 &&
             name[tag.size()] == '_';
    });
    if (tag.find('_') == std::string::npos && served) continue;
    std::string dictionary = dictionary_for(tag, installed);
    if (!dictionary.empty() && !has(chosen, dictionary)) chosen.push_back(std::move(dictionary));
  }
  return chosen;
}

}  // namespace lumex::backend
