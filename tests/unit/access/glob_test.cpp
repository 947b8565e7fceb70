/*
 * Checks how glob patterns compile and match. Each table row is compiled once and matched under
 * both kUrlGlob and kPathGlob, so a row records where the two modes agree and where they part; the
 * same row also supplies the test's name and its printed form. Separate tests pin the messages for
 * patterns that do not compile, and matching through a copy with the default options.
 */
#include "access/glob.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace lumex::access {
namespace {

// Rows fill these fields by position, so the two flags must stay in this order: swapped, they
// would still compile.
struct MatchCase {
  const char* pattern;
  const char* text;
  bool url;   // expected under kUrlGlob
  bool path;  // expected under kPathGlob
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MatchCase; without it a failure prints the struct's raw bytes.
void PrintTo(const MatchCase& c, std::ostream* out) {
  *out << '"' << c.pattern << "\" vs \"" << c.text << '"';
}

class GlobMatch : public ::testing::TestWithParam<MatchCase> {};

// A case's name as a failure shows it: its number, the pattern and the text, with the pattern
// characters spelled out ("[!a-c]x" is SetNotaDashcEndx).
std::string spelled(const char* text) {
  std::string out;
  for (const char* c = text; *c != '\0'; ++c) {
    switch (*c) {
      case '*':
        out += "Star";
        break;
      case '?':
        out += "Any";
        break;
      case '[':
        out += "Set";
        break;
      case ']':
        out += "End";
        break;
      case '!':
        out += "Not";
        break;
      case '-':
        out += "Dash";
        break;
      case '.':
        out += "Dot";
        break;
      case '/':
        out += "Slash";
        break;
      case ':':
        out += "Colon";
        break;
      default:
        // The cast is needed because isalnum is undefined for negative char values. Other
        // characters become "_", as GoogleTest allows only letters, digits and underscores in a
        // name.
        out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
  }
  return out.empty() ? "Empty" : out;
}

std::string case_name(const ::testing::TestParamInfo<MatchCase>& info) {
  std::string number = std::to_string(info.index);
  // The index keeps names unique even when two rows spell alike; padding 7 to 07 keeps them in
  // table order when sorted. The row of two empty strings is 08_Empty_vs_Empty.
  if (number.size() < 2) number.insert(0, "0");
  return number + "_" + spelled(info.param.pattern) + "_vs_" + spelled(info.param.text);
}

TEST_P(GlobMatch, InBothModes) {
  const MatchCase& c = GetParam();
  auto glob = Glob::compile(c.pattern);
  // Must end the test on failure, since the lines below dereference the result.
  ASSERT_TRUE(glob.ok()) << glob.error().message;
  EXPECT_EQ(glob->matches(c.text, kUrlGlob), c.url) << c.pattern << " vs " << c.text << " (url)";
  EXPECT_EQ(glob->matches(c.text, kPathGlob), c.path) << c.pattern << " vs " << c.text << " (path)";
}

// Some rows differ by mode only through letter case, which paths ignore and URLs keep: "[a-c]x"
// takes "Bx" for paths alone, while "[!a-c]x" takes "Ax" for URLs alone. A "]" directly after "["
// or "[!" is a member, not the end of the class.
INSTANTIATE_TEST_SUITE_P(
    Table, GlobMatch,
    ::testing::Values(
        // The opener's default URL entries: a star matches nothing, and crosses "/" for URLs only.
        MatchCase{"https://*", "https://example.com/a/b?q=1", true, false},
        MatchCase{"https://*", "https://", true, true},
        MatchCase{"mailto:*", "mailto:", true, true},
        MatchCase{"https://*", "HTTPS://example.com", false, true},
        MatchCase{"https://*", "http://example.com", false, false},
        MatchCase{"http://*", "javascript:alert(1)", false, false},
        // Whole-text match, not a search.
        MatchCase{"abc", "xabc", false, false}, MatchCase{"abc", "abcx", false, false},
        MatchCase{"", "", true, true}, MatchCase{"", "a", false, false},
        // `?` takes exactly one character, never "/" for paths.
        MatchCase{"a?c", "abc", true, true}, MatchCase{"a?c", "ac", false, false},
        MatchCase{"a?c", "a/c", true, false},
        // Classes, ranges, negation, literal members.
        MatchCase{"[a-c]x", "bx", true, true}, MatchCase{"[a-c]x", "dx", false, false},
        MatchCase{"[a-c]x", "Bx", false, true}, MatchCase{"[!a-c]x", "dx", true, true},
        MatchCase{"[!a-c]x", "ax", false, false}, MatchCase{"[!a-c]x", "Ax", true, false},
        MatchCase{"[]]", "]", true, true}, MatchCase{"[!]]", "a", true, true},
        MatchCase{"[a-]", "-", true, true}, MatchCase{"[*?[]", "?", true, true},
        MatchCase{"a[!x]b", "a/b", true, false},
        // Leading dots are literal for paths only.
        MatchCase{"/home/*", "/home/.secret", true, false},
        MatchCase{"/home/?secret", "/home/.secret", true, false},
        MatchCase{"/home/.*", "/home/.secret", true, true},
        MatchCase{"/home/a*", "/home/a.txt", true, true},
        // `**` spans whole components, never hidden ones for paths.
        MatchCase{"/data/**", "/data/a/b/c.txt", true, true},
        MatchCase{"/data/**", "/data", false, false},
        MatchCase{"/data/**", "/data/.git/config", true, false},
        MatchCase{"/data/**/x", "/data/x", true, true},
        MatchCase{"/data/**/x", "/data/a/b/x", true, true},
        MatchCase{"/data/**/x", "/data/a/bx", false, false},
        MatchCase{"/data/**/x", "/data/.h/x", true, false},
        MatchCase{"**/*.txt", "a/b/c.TXT", false, true}, MatchCase{"**", "", true, true},
        // Many stars against a long non-match finish (failures are remembered).
        MatchCase{"*a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                  false, false}),
    case_name);

// Positions count from 0 and point at the start of the faulty piece: the first star of a run, or
// the bracket that is never closed. For a bad range it is the range itself, so "ok[z-a]" gives 3,
// not the bracket's 2.
TEST(Glob, SyntaxErrorsGiveThePosition) {
  struct ErrorCase {
    const char* pattern;
    const char* message;
  };
  const ErrorCase cases[] = {
      {"a**", "glob syntax error at position 1: `**` must be a whole path component"},
      {"**b", "glob syntax error at position 0: `**` must be a whole path component"},
      {"x/***", "glob syntax error at position 2: more than two `*` in a row"},
      {"ab[cd", "glob syntax error at position 2: unclosed character class"},
      {"[]", "glob syntax error at position 0: unclosed character class"},
      {"a[!", "glob syntax error at position 1: unclosed character class"},
      {"ok[z-a]", "glob syntax error at position 3: invalid range in character class"},
  };
  for (const ErrorCase& c : cases) {
    auto glob = Glob::compile(c.pattern);
    ASSERT_FALSE(glob.ok()) << c.pattern;
    EXPECT_EQ(glob.error().message, c.message) << c.pattern;
  }
}

TEST(Glob, KeepsItsPatternAndSurvivesCopies) {
  auto compiled = Glob::compile("main*");
  ASSERT_TRUE(compiled.ok());
  // Matching with no options given keeps letter case: "main" fits, with the star taking nothing,
  // and "Main" does not.
  const Glob copy = *compiled;
  EXPECT_EQ(copy.pattern(), "main*");
  EXPECT_TRUE(copy.matches("main"));
  EXPECT_FALSE(copy.matches("Main"));
}

}  // namespace
}  // namespace lumex::access
