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

// A scope entry that does not convert (found: the JSON type name of what was there).
inline std::string bad_app_condition(std::string_view found) {
  return "`app` must be null, a boolean or a string, found " + std::string(found);
}
inline std::string entry_not_a_map(std::string_view found) {
  return "expected an opener scope entry (a map), found " + std::string(found);
}
inline std::string member_not_a_string(std::string_view member, std::string_view found) {
  // Appended to a named string: GCC 12 at -O3 warns falsely on a literal plus temporaries.
  std::string text = "`";
  text.append(member).append("` must be a string, found ").append(found);
  return text;
}
inline constexpr std::string_view kEntryWithoutTarget =
    "an opener scope entry needs a `url` or a `path` member";
inline std::string unknown_base_variable(std::string_view variable) {
  return "unknown base directory variable " + std::string(variable);
}

inline std::string unknown_program(std::string_view name) {
  return "unknown program " + std::string(name);
}

// A known application (program table name) none of whose programs is installed on this system.
inline std::string not_installed(std::string_view application) {
  std::string text(application);
  return text.append(" is not installed");
}

// Revealing files where no file manager answered and their folder could not be opened either.
inline std::string reveal_failed(std::string_view reason) {
  return "No file manager showed the files, and their folder could not be opened: " +
         std::string(reason);
}

}  // namespace lumex::opening
