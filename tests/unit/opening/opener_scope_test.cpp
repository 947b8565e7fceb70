/*
 * Checks how allow and deny entries are parsed and how they decide whether a URL or a path may be
 * opened. Json entries become shared lists, two of which form a scope, the command's first and the
 * global one second, and check_url or check_path gives a verdict on it. Path decisions get their
 * resolved forms by hand, so they need no disk, while the last test runs resolve_paths on a
 * temporary folder to show where such forms come from.
 */
#include "opening/opener_scope.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace lumex::opening {
namespace {

using Handle = OpenerScope::Handle;

// Builds one side of a scope. Each value must parse as a valid entry, so malformed entries are
// tested through OpenerEntry::from_json directly.
Handle lists(std::vector<Json> allow, std::vector<Json> deny = {}) {
  access::ScopeList<OpenerEntry> out;
  // Iterating over the addresses lets the same loop body serve both lists, with the comparison
  // against &allow choosing the destination.
  for (auto* list : {&allow, &deny}) {
    for (const Json& value : *list) {
      auto entry = OpenerEntry::from_json(value);
      EXPECT_TRUE(entry.ok()) << value.dump() << ": " << entry.error().message;
      (list == &allow ? out.allow : out.deny).push_back(std::move(entry).value());
    }
  }
  return std::make_shared<const access::ScopeList<OpenerEntry>>(std::move(out));
}

// Fills the side of a scope that a case does not use; it is a real list with no entries, not a
// null handle.
const Handle kEmpty = std::make_shared<const access::ScopeList<OpenerEntry>>();

// These entries have no `app` member, so they admit only calls that name no application.
Handle default_urls() {
  return lists(
      {{{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}});
}

TEST(AppCondition, MatchesTheNamedApplication) {
  const std::optional<std::string_view> none;
  const struct {
    Json value;  // discarded member stands for "absent"
    bool absent;
    // Expected answers of matches() for a call without an application and for one naming Safari.
    bool with_none, with_safari;
  } cases[] = {
      {Json(), true, true, false},          {Json(nullptr), false, true, false},
      {Json(true), false, true, true},      {Json(false), false, false, false},
      {Json("Safari"), false, false, true}, {Json("safari"), false, false, false},  // byte for byte
  };
  for (const auto& c : cases) {
    // A null pointer is a missing member, while a JSON null arrives through a valid pointer. Both
    // mean "only without an application"; true accepts either call, false neither, and a string
    // only that exact name, so "Safari" refuses a call that names none.
    auto condition = AppCondition::from_json(c.absent ? nullptr : &c.value);
    ASSERT_TRUE(condition.ok());
    EXPECT_EQ(condition->matches(none), c.with_none) << c.value.dump();
    EXPECT_EQ(condition->matches("Safari"), c.with_safari) << c.value.dump();
  }
  // A number is no condition. The temporary owner lives until the end of the full expression, so
  // the raw pointer stays valid during the call.
  EXPECT_FALSE(AppCondition::from_json(std::make_unique<Json>(3).get()).ok());
}

TEST(OpenerEntry, ConvertsUrlAndPathEntriesAndRejectsTheRest) {
  auto url = OpenerEntry::from_json({{"url", "https://*"}, {"app", "Firefox"}});
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->kind, OpenerEntry::Kind::Url);
  EXPECT_EQ(url->app.kind, AppCondition::Kind::Exactly);

  // The variable is expanded while parsing. Its value depends on the environment, so only the kept
  // tail and the missing "$" are checked.
  auto home = OpenerEntry::from_json({{"path", "$HOME/docs/*"}});
  ASSERT_TRUE(home.ok());
  EXPECT_EQ(home->kind, OpenerEntry::Kind::Path);
  ASSERT_TRUE(home->path.has_value());
  EXPECT_TRUE(home->path->ends_with("/docs/*"));
  EXPECT_FALSE(home->path->starts_with("$"));

  const struct {
    Json value;
    const char* message;
  } errors[] = {
      {Json("https://*"), "expected an opener scope entry (a map), found string"},
      {Json::object(), "an opener scope entry needs a `url` or a `path` member"},
      {{{"url", 5}}, "`url` must be a string, found number"},
      {{{"url", "https://**x"}},
       "glob syntax error at position 8: `**` must be a whole path component"},
      {{{"url", "https://*"}, {"app", 1}},
       "`app` must be null, a boolean or a string, found number"},
      {{{"path", "$NOWHERE/x"}}, "unknown base directory variable $NOWHERE"},
  };
  for (const auto& c : errors) {
    auto entry = OpenerEntry::from_json(c.value);
    // Must be fatal, because the next line reads an error that exists only when parsing failed.
    ASSERT_FALSE(entry.ok()) << c.value.dump();
    EXPECT_EQ(entry.error().message, c.message);
  }
}

TEST(CheckUrl, DefaultScopeAdmitsWebMailAndPhoneAddressesOnly) {
  const OpenerScope scope(kEmpty, default_urls());
  // In a URL `*` may match nothing ("mailto:") and also crosses "/". Schemes are compared with
  // case, so "HTTPS" is refused. The Safari case fails on the application alone, since the same
  // address without one is admitted.
  const struct {
    const char* url;
    const char* app;
    const char* error;  // nullptr: admitted
  } cases[] = {
      {"https://example.com/a?b#c", nullptr, nullptr},
      {"http://example.com", nullptr, nullptr},
      {"mailto:", nullptr, nullptr},
      {"tel:", nullptr, nullptr},
      {"mailto:someone@example.com", nullptr, nullptr},
      {"file:///etc/passwd", nullptr, "Not allowed to open url file:///etc/passwd"},
      {"javascript:alert(1)", nullptr, "Not allowed to open url javascript:alert(1)"},
      {"HTTPS://example.com", nullptr, "Not allowed to open url HTTPS://example.com"},
      {"https://example.com", "Safari", "Not allowed to open url https://example.com with Safari"},
      {"", nullptr, "Not allowed to open url "},
  };
  for (const auto& c : cases) {
    // A string_view must not be built from a null pointer, so a missing application is turned into
    // nullopt first.
    const auto app = c.app ? std::optional<std::string_view>(c.app) : std::nullopt;
    auto result = check_url(scope, c.url, app);
    if (c.error == nullptr) {
      EXPECT_TRUE(result.ok()) << c.url << ": " << result.error().message;
    } else {
      ASSERT_FALSE(result.ok()) << c.url;
      EXPECT_EQ(result.error().message, c.error);
    }
  }
}

TEST(CheckUrl, DenyWinsAndCommandAndGlobalListsCombine) {
  // With `app` true this denial applies whether or not the call names an application.
  const Handle deny_example = lists({}, {{{"url", "https://example.com/*"}, {"app", true}}});
  const Handle allow_any_app = lists({{{"url", "https://*"}, {"app", true}}});
  const struct {
    Handle command, global;
    const char* url;
    const char* app;
    bool admitted;
  } cases[] = {
      {kEmpty, kEmpty, "https://example.com", nullptr, false},  // empty lists admit nothing
      {deny_example, default_urls(), "https://example.com/x", nullptr, false},
      {default_urls(), deny_example, "https://example.com/x", nullptr, false},
      {deny_example, default_urls(), "https://other.com/x", nullptr, true},
      {allow_any_app, kEmpty, "https://x", "Firefox", true},  // command scope alone admits
      {kEmpty, allow_any_app, "https://x", nullptr, true},
      {lists({{{"url", "https://*"}, {"app", false}}}), kEmpty, "https://x", nullptr, false},
      {lists({{{"path", "/tmp/*"}, {"app", true}}}), kEmpty, "/tmp/x", nullptr, false},
  };
  for (const auto& c : cases) {
    const auto app = c.app ? std::optional<std::string_view>(c.app) : std::nullopt;
    EXPECT_EQ(check_url(OpenerScope(c.command, c.global), c.url, app).ok(), c.admitted) << c.url;
  }
}

// Empty and "." components go, as does a closing slash, but a leading "." and the root stay. ".."
// is kept because dropping "a/.." from the text would change the target when "a" is a link.
TEST(RebuildPath, DropsRepeatedSeparatorsAndDotComponents) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"/a//b/./c/", "/a/b/c"},
               {"./a/./b", "./a/b"},
               {"a/../b", "a/../b"},
               {"/", "/"},
               {"//", "/"},
               {".", "."},
               {"/./.", "/"}};
  for (const auto& c : cases) EXPECT_EQ(rebuild_path(c.in), c.out) << c.in;
}

// The decision reads nothing: each case gives the resolved forms the file system would report.
Result<void> check_leading(const Handle& global, const std::string& path,
                           std::optional<std::string> leads_to, const char* app = nullptr,
                           bool literal_dot = true,
                           std::map<std::string, std::string, std::less<>> real = {}) {
  // `leads_to` is where the path ends up, or nullopt if it cannot be resolved; `real` maps an
  // entry's folder to its canonical name.
  const auto application = app ? std::optional<std::string_view>(app) : std::nullopt;
  return check_path(OpenerScope(kEmpty, global), path, ResolvedPaths{leads_to, std::move(real)},
                    application, literal_dot);
}

// For a path without links, which therefore leads to itself.
Result<void> check(const Handle& global, const std::string& path, const char* app = nullptr,
                   bool literal_dot = true) {
  return check_leading(global, path, path, app, literal_dot);
}

TEST(CheckPath, AdmitsResolvedPathsUnderTheAllowedPattern) {
  const Handle docs = lists({{{"path", "/r//docs/./*"}}});
  EXPECT_TRUE(check(docs, "/r/docs/a.txt").ok());
  EXPECT_TRUE(check(docs, "/r/DOCS/A.TXT").ok());  // letters without case
  EXPECT_TRUE(check_leading(docs, "/r/docs/relative.txt", "/r/docs/a.txt").ok());  // link within it
  EXPECT_FALSE(check(docs, "/r/docs/sub/b.txt").ok());  // `*` stops at "/"
  EXPECT_FALSE(check(docs, "/r/docs/.hidden").ok());    // no wildcard leading dot
  EXPECT_TRUE(check(docs, "/r/docs/.hidden", nullptr, false).ok());
  EXPECT_FALSE(check_leading(docs, "/r/docs/a.txt", std::nullopt).ok());  // cannot be resolved

  // A link is judged by where it leads.
  auto through_link = check_leading(docs, "/r/docs/link.txt", "/r/secret.txt");
  ASSERT_FALSE(through_link.ok());
  // The message names the path as requested, not the place it leads to.
  EXPECT_EQ(through_link.error().message, "Not allowed to open path /r/docs/link.txt");
  EXPECT_FALSE(check_leading(docs, "/r/docs/../secret.txt", "/r/secret.txt").ok());
  // The explicit length of 14 keeps the NUL and the text after it; built from the literal alone,
  // the string would end at "/r/docs/a".
  EXPECT_FALSE(check(docs, std::string("/r/docs/a\0.txt", 14)).ok());
}

TEST(CheckPath, AnEntryAlsoAdmitsItsFolderByItsCanonicalName) {
  const Handle linked = lists({{{"path", "/home/u/link/*"}}});
  EXPECT_FALSE(check_leading(linked, "/home/u/link/a.txt", "/data/a.txt").ok());
  EXPECT_TRUE(check_leading(linked, "/home/u/link/a.txt", "/data/a.txt", nullptr, true,
                            {{"/home/u/link", "/data"}})
                  .ok());
}

TEST(CheckPath, DenyWinsAndTheApplicationTestUsesAnyPathEntry) {
  // `**` spans folders, so sub/b.txt is admitted, while a.txt fits both lists and the denial
  // decides.
  const Handle docs_but_a = lists({{{"path", "/r/docs/**"}}}, {{{"path", "/r/docs/a.*"}}});
  EXPECT_FALSE(check(docs_but_a, "/r/docs/a.txt").ok());
  EXPECT_TRUE(check(docs_but_a, "/r/docs/sub/b.txt").ok());

  // The pattern entry admits the path; a second entry admits the application.
  const Handle with_firefox =
      lists({{{"path", "/r/docs/*"}}, {{"path", "/elsewhere"}, {"app", "Firefox"}}});
  // The entry that fits the path has no `app`, so by itself it would refuse Firefox. Path and
  // application need not be admitted by the same entry.
  EXPECT_TRUE(check(with_firefox, "/r/docs/a.txt", "Firefox").ok());
  auto other_app = check(with_firefox, "/r/docs/a.txt", "Safari");
  ASSERT_FALSE(other_app.ok());
  EXPECT_EQ(other_app.error().message, "Not allowed to open path /r/docs/a.txt with Safari");
  // A URL entry lends a path check neither its pattern nor its application.
  EXPECT_FALSE(check(lists({{{"url", "*"}, {"app", true}}}), "/r/docs/a.txt").ok());
  EXPECT_FALSE(check(kEmpty, "/r/docs/a.txt").ok());
}

TEST(CheckPath, AnEntryPathThatIsNoGlobFailsTheCall) {
  // Building the entry succeeds, unlike for a bad `url` glob; the pattern is compiled only when a
  // path is checked. The "[" follows the eight characters of "/r/docs/", hence position 8.
  auto result = check(lists({{{"path", "/r/docs/[a"}}}), "/r/docs/a.txt");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message,
            "invalid glob pattern: glob syntax error at position 8: unclosed character class");
}

// The file-system side, on a real folder.
TEST(ResolvePaths, FollowsLinksAndNamesEntryFoldersCanonically) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char dir_template[] = "/tmp/lumex-opening-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  // Expected paths are compared as text, so the root itself must contain no links, even where /tmp
  // is one.
  const std::string root = std::filesystem::canonical(dir_template).string();
  std::filesystem::create_directories(root + "/docs");
  for (const char* file : {"/docs/a.txt", "/secret.txt"}) std::ofstream(root + file) << "x";
  std::filesystem::create_symlink(root + "/secret.txt", root + "/docs/link.txt");
  // A relative target counts from the link's own folder, so this leads to docs/a.txt.
  std::filesystem::create_symlink("a.txt", root + "/docs/relative.txt");
  std::filesystem::create_directory_symlink(root + "/docs", root + "/alias");

  const OpenerScope scope(kEmpty, lists({{{"path", root + "//alias/./*"}}}));
  const auto leads = [&](const std::string& path) { return resolve_paths(scope, path).requested; };
  EXPECT_EQ(leads(root + "/docs/a.txt"), root + "/docs/a.txt");
  EXPECT_EQ(leads(root + "/docs/link.txt"), root + "/secret.txt");
  EXPECT_EQ(leads(root + "/docs/relative.txt"), root + "/docs/a.txt");
  EXPECT_EQ(leads(root + "/docs/../secret.txt"), root + "/secret.txt");
  EXPECT_EQ(leads(root + "/docs/missing.txt"), root + "/docs/missing.txt");  // need not exist
  // The key is the entry's folder in tidied form, without "//" and "/./", and the value is where
  // the alias leads.
  EXPECT_EQ(resolve_paths(scope, root + "/docs/a.txt").real_parents,
            (std::map<std::string, std::string, std::less<>>{{root + "/alias", root + "/docs"}}));
  // The checks after the folder is made are not fatal, so a failed one still gets here.
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace lumex::opening
