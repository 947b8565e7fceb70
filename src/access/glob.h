#pragma once
// Shell-style glob patterns: `*`, `?`, bracket classes `[a-z]` and negated classes `[!a-z]`, and
// `**` as a whole path component. Compiled once, matched against whole texts.
//
// There is no escape character: a literal `*`, `?` or `[` is written as a one-member class
// (`[*]`). In a class, a `]` right after `[` or `[!` and a `-` at either end are members.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace lumex::access {

struct GlobOptions {
  bool case_sensitive = true;                // false: ASCII letters compare without regard to case
  bool require_literal_separator = false;    // true: `*` and `?` never match "/"
  bool require_literal_leading_dot = false;  // true: a wildcard never matches a leading "."
};

// URL matching: case-sensitive, `*` crosses "/", a leading "." is not special.
inline constexpr GlobOptions kUrlGlob{};
// Path matching: ASCII case-insensitive, `*` and `?` stop at "/", literal leading dot.
inline constexpr GlobOptions kPathGlob{false, true, true};

class Glob {
 public:
  // Fails with a syntax-error text that gives the position of the fault.
  static Result<Glob> compile(std::string_view pattern);
  bool matches(std::string_view text, const GlobOptions& options = kUrlGlob) const;
  const std::string& pattern() const { return pattern_; }

 private:
  struct Range {
    char first, last;
  };
  struct Token {
    enum class Kind {
      Literal,        // one character
      AnyChar,        // ?
      AnySequence,    // *
      AnyComponents,  // **/ : zero or more whole components, each with its "/"
      AnyRest,        // ** at the end: everything that is left
      Class,          // [...] or [!...]
    };
    Kind kind = Kind::Literal;
    char literal = 0;
    bool negated = false;
    std::vector<Range> ranges;
  };
  class Matcher;

  std::string pattern_;
  std::vector<Token> tokens_;
};

}  // namespace lumex::access
