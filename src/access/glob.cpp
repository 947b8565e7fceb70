#include "access/glob.h"

#include <algorithm>
#include <cstddef>

#include "base/ascii.h"

namespace lumex::access {

namespace {

// The position is a zero-based byte offset into the pattern: `a[b` is reported at 1, where the
// bracket opens.
Error syntax_error(std::size_t position, std::string_view reason) {
  return Error{"glob syntax error at position " + std::to_string(position) + ": " +
               std::string(reason)};
}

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
        // A `]` in first place is a member, so `[]]` matches "]" while `[]` is unclosed.
        if (pattern[j] == ']' && j > members_start) {
          closed = true;
          break;
        }
        const char first = pattern[j];
        // The `-` forms a range only with a member on both sides: `[a-c]` is one range, `[a-]` is
        // the two members "a" and "-".
        if (j + 2 < n && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
          const char last = pattern[j + 2];
          // Compared as unsigned so that bytes from 0x80 up sort after ASCII even where char is
          // signed.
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

// Matches token by token, keeping the set of text positions the tokens so far can reach: each
// token moves that set forward in one pass over the text, so a match costs at most tokens x text
// positions, whatever the pattern and the text (no backtracking, no recursion).
class Glob::Matcher {
 public:
  Matcher(const std::vector<Token>& tokens, std::string_view text, const GlobOptions& options)
      : tokens_(tokens), text_(text), options_(options) {}

  bool matches() const {
    const std::size_t n = text_.size();
    // Index k means that the first k characters are consumed, hence n + 1 entries.
    std::vector<bool> reached(n + 1, false);
    std::vector<bool> next(n + 1, false);
    reached[0] = true;
    for (const Token& token : tokens_) {
      // After the swap below, this vector still holds an older set, which would otherwise leak
      // into the new one.
      std::fill(next.begin(), next.end(), false);
      bool any = false;
      switch (token.kind) {
        case Token::Kind::Literal:
        case Token::Kind::AnyChar:
        case Token::Kind::Class:
          for (std::size_t si = 0; si < n; ++si) {
            if (reached[si] && takes(token, si)) {
              next[si + 1] = true;
              any = true;
            }
          }
          break;
        case Token::Kind::AnySequence:
          // Zero characters, or one more than a position already reached.
          for (std::size_t si = 0; si <= n; ++si) {
            // Needs ascending order, because next[si - 1] must be final. For `a*c` on "abc", "a"
            // leaves {1}, the star widens it to {1, 2, 3}, and "c" leaves {3}, the end of the
            // text.
            next[si] = reached[si] || (si > 0 && next[si - 1] && wildcard_may_take(si - 1));
            any = any || next[si];
          }
          break;
        case Token::Kind::AnyComponents:
          // Zero or more whole components, each with its "/", none of them hidden.
          for (std::size_t si = 0, slash = std::min(text_.find('/'), n); si <= n; ++si) {
            if (!reached[si] && !next[si]) continue;
            next[si] = true;
            any = true;
            if (hidden_component(si)) continue;
            // The cursor only moves forward, which keeps all the searches together to one pass
            // over the text.
            if (slash < si) slash = std::min(text_.find('/', si), n);  // the first "/" from si
            if (slash < n) next[slash + 1] = true;
          }
          break;
        case Token::Kind::AnyRest: {
          // The last token: the rest of the text, unless a component in it is hidden.
          // hidden_after[k]: a component that starts after a "/" at k or later is hidden.
          std::vector<bool> hidden_after(n + 2, false);
          // Filled from the end, since each entry builds on the one after it. With the leading-dot
          // option, `**` on "a/.b" sets entries 2 and 1, so position 0 is rejected.
          for (std::size_t k = n; k >= 1; --k) {
            hidden_after[k] = hidden_after[k + 1] || (text_[k - 1] == '/' && hidden_component(k));
          }
          for (std::size_t si = 0; si <= n; ++si) {
            if (reached[si] && !hidden_component(si) && !hidden_after[si + 1]) return true;
          }
          return false;
        }
      }
      if (!any) return false;
      reached.swap(next);
    }
    // An empty pattern has no tokens and so matches only the empty text.
    return reached[n];
  }

 private:
  bool takes(const Token& token, std::size_t at) const {
    switch (token.kind) {
      case Token::Kind::Literal:
        // Literals skip the wildcard limits, so under path options only they can match a "/" or a
        // leading dot singly.
        return same_char(text_[at], token.literal);
      case Token::Kind::AnyChar:
        return wildcard_may_take(at);
      case Token::Kind::Class:
        // Classes obey the wildcard limits even for listed members: under path options `[/]` never
        // matches "/", nor does `[!a]`.
        return wildcard_may_take(at) && in_class(token, text_[at]);
      default:
        return false;
    }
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
    // Both cases are tried because a range may be written in either. Negation comes after, so
    // without case sensitivity `[!a]` rejects "A" too.
    if (!hit && !options_.case_sensitive)
      hit = in_ranges(ascii_lower(c)) || in_ranges(ascii_upper(c));
    return hit != token.negated;
  }

  const std::vector<Token>& tokens_;
  std::string_view text_;
  const GlobOptions& options_;
};

bool Glob::matches(std::string_view text, const GlobOptions& options) const {
  return Matcher(tokens_, text, options).matches();
}

}  // namespace lumex::access
