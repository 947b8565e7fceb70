#include "access/glob.h"

#include <cstddef>

namespace lumex::access {

namespace {

Error syntax_error(std::size_t position, std::string_view reason) {
  return Error{"glob syntax error at position " + std::to_string(position) + ": " +
               std::string(reason)};
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

Result<Glob> Glob::compile(std::string_view pattern) {
  Glob glob;
  glob.pattern_ = std::string(pattern);
  const std::size_t n = pattern.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = pattern[i];
    Token token;
    if (c == '*') {
      std::size_t run = 1;
      while (i + run < n && pattern[i + run] == '*') ++run;
      if (run > 2) return syntax_error(i, "more than two `*` in a row");
      if (run == 1) {
        token.kind = Token::Kind::AnySequence;
        ++i;
      } else {
        const bool starts_component = i == 0 || pattern[i - 1] == '/';
        const bool ends_component = i + 2 == n || pattern[i + 2] == '/';
        if (!starts_component || !ends_component) {
          return syntax_error(i, "`**` must be a whole path component");
        }
        if (i + 2 == n) {
          token.kind = Token::Kind::AnyRest;
          i += 2;
        } else {
          token.kind = Token::Kind::AnyComponents;
          i += 3;
        }
      }
    } else if (c == '?') {
      token.kind = Token::Kind::AnyChar;
      ++i;
    } else if (c == '[') {
      token.kind = Token::Kind::Class;
      std::size_t j = i + 1;
      if (j < n && pattern[j] == '!') {
        token.negated = true;
        ++j;
      }
      const std::size_t members_start = j;
      bool closed = false;
      while (j < n) {
        if (pattern[j] == ']' && j > members_start) {
          closed = true;
          break;
        }
        const char first = pattern[j];
        if (j + 2 < n && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
          const char last = pattern[j + 2];
          if (static_cast<unsigned char>(first) > static_cast<unsigned char>(last)) {
            return syntax_error(j, "invalid range in character class");
          }
          token.ranges.push_back({first, last});
          j += 3;
        } else {
          token.ranges.push_back({first, first});
          ++j;
        }
      }
      if (!closed) return syntax_error(i, "unclosed character class");
      i = j + 1;
    } else {
      token.literal = c;
      ++i;
    }
    glob.tokens_.push_back(std::move(token));
  }
  return glob;
}

// Backtracking matcher; a failure at (token, position) after a wildcard is remembered, so no
// pattern costs more than tokens x text positions.
class Glob::Matcher {
 public:
  Matcher(const std::vector<Token>& tokens, std::string_view text, const GlobOptions& options)
      : tokens_(tokens), text_(text), options_(options) {}

  bool match(std::size_t ti, std::size_t si) {
    while (ti < tokens_.size()) {
      const Token& token = tokens_[ti];
      switch (token.kind) {
        case Token::Kind::Literal:
          if (si >= text_.size() || !same_char(text_[si], token.literal)) return false;
          break;
        case Token::Kind::AnyChar:
          if (si >= text_.size() || !wildcard_may_take(si)) return false;
          break;
        case Token::Kind::Class:
          if (si >= text_.size() || !wildcard_may_take(si) || !in_class(token, text_[si])) {
            return false;
          }
          break;
        case Token::Kind::AnySequence:
        case Token::Kind::AnyComponents:
        case Token::Kind::AnyRest:
          return wildcard(ti, si);
      }
      ++ti;
      ++si;
    }
    return si == text_.size();
  }

 private:
  bool wildcard(std::size_t ti, std::size_t si) {
    const std::size_t slot = ti * (text_.size() + 1) + si;
    if (!failed_.empty() && failed_[slot]) return false;
    bool found = false;
    switch (tokens_[ti].kind) {
      case Token::Kind::AnySequence:
        if (ti + 1 == tokens_.size()) {  // a trailing star takes the rest if it may
          found = true;
          for (std::size_t j = si; j < text_.size() && found; ++j) found = wildcard_may_take(j);
          break;
        }
        for (std::size_t j = si;; ++j) {
          const Token& next = tokens_[ti + 1];
          const bool worth_trying = next.kind != Token::Kind::Literal ||
                                    (j < text_.size() && same_char(text_[j], next.literal));
          if (worth_trying && match(ti + 1, j)) {
            found = true;
            break;
          }
          if (j == text_.size() || !wildcard_may_take(j)) break;
        }
        break;
      case Token::Kind::AnyComponents:
        found = match(ti + 1, si);
        for (std::size_t k = si; !found;) {
          const std::size_t slash = text_.find('/', k);
          if (slash == std::string_view::npos || hidden_component(k)) break;
          k = slash + 1;
          found = match(ti + 1, k);
        }
        break;
      case Token::Kind::AnyRest:
        found = true;
        for (std::size_t k = si; k <= text_.size(); ++k) {
          if ((k == si || text_[k - 1] == '/') && hidden_component(k)) {
            found = false;
            break;
          }
        }
        break;
      default:
        break;
    }
    if (!found) {
      // Allocated on the first failure only: most texts match or fail without backtracking.
      if (failed_.empty()) failed_.resize((tokens_.size() + 1) * (text_.size() + 1), false);
      failed_[slot] = true;
    }
    return found;
  }

  bool same_char(char a, char b) const {
    return options_.case_sensitive ? a == b : ascii_lower(a) == ascii_lower(b);
  }

  bool hidden_component(std::size_t at) const {
    return options_.require_literal_leading_dot && at < text_.size() && text_[at] == '.';
  }

  bool wildcard_may_take(std::size_t at) const {
    const char c = text_[at];
    if (options_.require_literal_separator && c == '/') return false;
    return !(c == '.' && options_.require_literal_leading_dot && (at == 0 || text_[at - 1] == '/'));
  }

  bool in_class(const Token& token, char c) const {
    auto in_ranges = [&token](char x) {
      const auto ux = static_cast<unsigned char>(x);
      for (const Range& r : token.ranges) {
        if (ux >= static_cast<unsigned char>(r.first) && ux <= static_cast<unsigned char>(r.last)) {
          return true;
        }
      }
      return false;
    };
    bool hit = in_ranges(c);
    if (!hit && !options_.case_sensitive)
      hit = in_ranges(ascii_lower(c)) || in_ranges(ascii_upper(c));
    return hit != token.negated;
  }

  const std::vector<Token>& tokens_;
  std::string_view text_;
  const GlobOptions& options_;
  std::vector<bool> failed_;
};

bool Glob::matches(std::string_view text, const GlobOptions& options) const {
  return Matcher(tokens_, text, options).match(0, 0);
}

}  // namespace lumex::access
