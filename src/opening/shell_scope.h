#pragma once
// What shell open may open: the open pattern from the plug-in's settings, and the programs that
// its `with` argument may name.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace lumex::opening {

// A web, mail or telephone address: a scheme, a word character, then anything.
inline constexpr std::string_view kDefaultOpenPattern =
    R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

class ShellOpenPattern {
 public:
  // From the settings' member "open": absent, null or true = the default pattern; false = none;
  // a string S = "^" S "$". Fails on any other value or a pattern that does not compile.
  static Result<ShellOpenPattern> from_settings(const Json& settings);
  static Result<ShellOpenPattern> compile(std::string pattern);
  static ShellOpenPattern none() { return ShellOpenPattern(); }

  bool enabled() const { return code_ != nullptr; }
  // The pattern text, or the fixed placeholder when shell open is off.
  std::string_view text() const;
  // Whether the pattern finds a match in `target`. Safe to call from several threads at once.
  bool matches(std::string_view target) const;

 private:
  struct Code;
  std::string text_;
  std::shared_ptr<const Code> code_;
};

// The application name handed to the system opener for a program name (any letter case), or
// nothing for an unknown program.
std::optional<std::string_view> program_application(std::string_view name);

}  // namespace lumex::opening
