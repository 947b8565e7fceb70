// Turns the shell plug-in's `open` setting into a compiled PCRE2 pattern, tests targets against it
// and maps program names to application names. from_settings() chooses the default pattern, no
// pattern or the configured one, and matches() refuses whenever it cannot complete a match. The
// code unit width must be defined before pcre2.h is included, because it selects the functions
// that the unsuffixed pcre2 names stand for.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "opening/shell_scope.h"

#include <pcre2.h>

#include <array>
#include <utility>

#include "base/ascii.h"
#include "opening/opening_errors.h"

namespace lumex::opening {

// Sole owner of the compiled code. Copying is deleted because two owners would free it twice;
// copies of the pattern share one Code through a shared pointer.
struct ShellOpenPattern::Code {
  explicit Code(pcre2_code* compiled) : code(compiled) {}
  Code(const Code&) = delete;
  Code& operator=(const Code&) = delete;
  ~Code() { pcre2_code_free(code); }
  pcre2_code* code;
};

Result<ShellOpenPattern> ShellOpenPattern::compile(std::string pattern) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  // The length is passed explicitly, so the pattern needs no terminator. PCRE2_UTF reads it as
  // UTF-8, and PCRE2_UCP makes classes such as \w follow Unicode properties.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP, &error_code, &error_offset, nullptr);
  if (code == nullptr) {
    std::array<PCRE2_UCHAR, 256> message{};
    pcre2_get_error_message(error_code, message.data(), message.size());
    return Error{"invalid shell open pattern at offset " + std::to_string(error_offset) + ": " +
                 reinterpret_cast<const char*>(message.data())};
  }
  ShellOpenPattern result;
  // Kept for refusal texts; matching needs only the compiled code.
  result.text_ = std::move(pattern);
  result.code_ = std::make_shared<const Code>(code);
  return result;
}

Result<ShellOpenPattern> ShellOpenPattern::from_settings(const Json& settings) {
  if (settings.is_null()) return compile(std::string(kDefaultOpenPattern));
  if (!settings.is_object()) return Error{"shell plug-in settings must be an object"};
  const auto open = settings.find("open");
  // A missing member, null and true all mean the default pattern, as null settings do above.
  if (open == settings.end() || open->is_null() || (open->is_boolean() && open->get<bool>())) {
    return compile(std::string(kDefaultOpenPattern));
  }
  // True has already returned, so only false arrives here.
  if (open->is_boolean()) return none();
  if (open->is_string()) {
    // Built by appending: GCC 12 at -O3 reports a false -Wrestrict for "literal" + std::string&&.
    std::string anchored = "^";
    anchored += open->get_ref<const std::string&>();
    anchored += '$';
    return compile(std::move(anchored));
  }
  return Error{"shell plug-in setting \"open\" must be a boolean or a string"};
}

std::string_view ShellOpenPattern::text() const {
  return enabled() ? std::string_view(text_) : kShellOpenDisabledPlaceholder;
}

bool ShellOpenPattern::matches(std::string_view target) const {
  if (!enabled()) return false;
  // Match data belongs to one call; the compiled code is shared read-only.
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_->code, nullptr);
  // Allocation failed; without match data the target is refused.
  if (data == nullptr) return false;
  const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(target.data()),
                             target.size(), 0, 0, data, nullptr);
  pcre2_match_data_free(data);
  return rc >= 0;  // no match and invalid UTF-8 alike refuse the target
}

// Lower-casing lets "Chrome" and "CHROME" both find "chrome" and yield "Google Chrome". Names in
// the first column must therefore be lower-case, or they could not match. The returned view refers
// to static text and stays valid after `name` is gone.
std::optional<std::string_view> program_application(std::string_view name) {
  struct Program {
    std::string_view name, application;
  };
  static constexpr std::array<Program, 12> kPrograms{{
      {"open", "open"},
      {"start", "start"},
      {"xdg-open", "xdg-open"},
      {"gio", "gio"},
      {"gnome-open", "gnome-open"},
      {"kde-open", "kde-open"},
      {"wslview", "wslview"},
      {"firefox", "Firefox"},
      {"chrome", "Google Chrome"},
      {"google chrome", "Google Chrome"},
      {"chromium", "Chromium"},
      {"safari", "Safari"},
  }};
  const std::string lower = ascii_lowered(name);
  for (const Program& program : kPrograms) {
    if (program.name == lower) return program.application;
  }
  return std::nullopt;
}

}  // namespace lumex::opening
