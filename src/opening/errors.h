#pragma once
// Every text of the opening commands that a page can see.

#include <optional>
#include <string>
#include <string_view>

namespace lumex::opening {

inline std::string with_application(std::string text, std::optional<std::string_view> app) {
  if (app) text += " with " + std::string(*app);
  return text;
}

inline std::string url_not_allowed(std::string_view url, std::optional<std::string_view> app) {
  return with_application("Not allowed to open url " + std::string(url), app);
}

inline std::string path_not_allowed(std::string_view path, std::optional<std::string_view> app) {
  return with_application("Not allowed to open path " + std::string(path), app);
}

inline constexpr std::string_view kInvalidGlobPrefix = "invalid glob pattern: ";
inline constexpr std::string_view kShellIoErrorPrefix = "Scoped shell IO error: ";

inline std::string regex_validation_failed(std::string_view pattern) {
  return "Scoped command argument at position 0 was found, but failed regex validation " +
         std::string(pattern);
}

// Quoted instead of a pattern when shell open is configured off; no target can match it.
inline constexpr std::string_view kShellOpenDisabledPlaceholder = "<open is turned off>";

inline std::string unknown_program(std::string_view name) {
  return "unknown program " + std::string(name);
}

}  // namespace lumex::opening
