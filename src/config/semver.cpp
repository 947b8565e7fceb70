/*
 * Parses semantic version text into numbers and identifier lists, and writes it back. Parsing cuts
 * the text from the right, first the build metadata, then the pre-release, and splits what remains
 * into three numeric parts. The helpers check each piece and receive the whole text as well, so
 * that every error quotes the full input. The first failure ends the parse, and no partly filled
 * version is returned.
 */
#include "config/semver.h"

#include <limits>

namespace lumex::config {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// True for an empty text, so callers rule out emptiness first.
bool all_digits(std::string_view s) {
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}

Error invalid(std::string_view text, std::string_view why) {
  return Error{"invalid semantic version \"" + std::string(text) + "\": " + std::string(why)};
}

// A numeric core part: digits only, no leading zero, fits in 64 bits.
Result<std::uint64_t> parse_number(std::string_view text, std::string_view part,
                                   std::string_view name) {
  if (part.empty()) return invalid(text, std::string(name) + " version is empty");
  if (!all_digits(part)) {
    return invalid(text,
                   std::string(name) + " version \"" + std::string(part) + "\" is not a number");
  }
  // A lone "0" is allowed, while "01" is not.
  if (part.size() > 1 && part.front() == '0') {
    return invalid(text,
                   std::string(name) + " version \"" + std::string(part) + "\" has a leading zero");
  }
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (char c : part) {
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With value
    // 1844674407370955161, digit 5 gives exactly the 64-bit maximum and passes; digit 6 lowers the
    // limit to 1844674407370955160 and is rejected.
    if (value > (kMax - digit) / 10) {
      return invalid(text,
                     std::string(name) + " version \"" + std::string(part) + "\" is too large");
    }
    value = value * 10 + digit;
  }
  return value;
}

// A dot-separated list of identifiers; numeric ones may not have leading zeros when `strict`.
Result<std::vector<std::string>> parse_identifiers(std::string_view text, std::string_view list,
                                                   std::string_view what, bool strict) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = list.find('.', start);
    // Without a further dot the count is npos, which takes the rest of the list.
    std::string_view id = list.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // Catches an empty list as well as leading, trailing and doubled dots, such as "a..b".
    if (id.empty()) return invalid(text, std::string(what) + " has an empty identifier");
    for (char c : id) {
      if (!is_identifier_char(c)) {
        return invalid(text, std::string(what) + " identifier \"" + std::string(id) +
                                 "\" contains a character other than [0-9A-Za-z-]");
      }
    }
    // Applies to purely numeric identifiers only: in a pre-release "01" fails but "0" and "0a"
    // pass. Build metadata is parsed without strict, so "001" is accepted there.
    if (strict && id.size() > 1 && id.front() == '0' && all_digits(id)) {
      return invalid(
          text, std::string(what) + " identifier \"" + std::string(id) + "\" has a leading zero");
    }
    out.emplace_back(id);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
  std::string_view rest = text;
  std::string_view build_text, pre_text;
  bool has_build = false, has_pre = false;
  // The plus must be looked for before the dash, because build metadata may itself contain dashes:
  // "1.0.0+a-b" has build "a-b" and no pre-release.
  if (std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    build_text = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    has_build = true;
  }
  // Splits at the first dash only, so "1.0.0-a-b" has the single pre-release identifier "a-b".
  if (std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    pre_text = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    has_pre = true;
  }

  std::string_view parts[3];
  std::size_t count = 0, start = 0;
  while (true) {
    std::size_t dot = rest.find('.', start);
    if (count == 3) return invalid(text, "expected exactly major.minor.patch");
    parts[count++] = rest.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // Reached with too few parts, as in "1.2"; an empty text counts as one empty part.
  if (count != 3) return invalid(text, "expected exactly major.minor.patch");

  SemVer v;
  auto major = parse_number(text, parts[0], "major");
  if (!major) return major.error();
  auto minor = parse_number(text, parts[1], "minor");
  if (!minor) return minor.error();
  auto patch = parse_number(text, parts[2], "patch");
  if (!patch) return patch.error();
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;

  // The flag, not the text's length, decides: "1.0.0-" has an empty pre-release and must reach the
  // parser to be rejected.
  if (has_pre) {
    auto pre = parse_identifiers(text, pre_text, "pre-release", true);
    if (!pre) return pre.error();
    v.pre_release = std::move(*pre);
  }
  if (has_build) {
    auto build = parse_identifiers(text, build_text, "build metadata", false);
    if (!build) return build.error();
    v.build = std::move(*build);
  }
  return v;
}

// Gives back the exact text for a parsed version, since parsing refuses leading zeros in the
// numbers and keeps identifiers as written.
std::string SemVer::to_string() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  auto append = [&out](char lead, const std::vector<std::string>& ids) {
    // An empty list adds no separator, so a plain version stays "1.2.3".
    if (ids.empty()) return;
    out += lead;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i > 0) out += '.';
      out += ids[i];
    }
  };
  append('-', pre_release);
  append('+', build);
  return out;
}

}  // namespace lumex::config
