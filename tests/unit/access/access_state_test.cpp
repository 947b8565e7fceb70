/*
 * Checks which access entries a command call is given, by key, window label, web-view label and
 * origin. The parameterised suite asks the compiled-in table, so its expectations follow the
 * application's real grant. The Resolve tests build a small table by hand to reach cases such as
 * broken patterns, empty label lists and denied entries. The last tests cover the refusal text and
 * the data that AccessState passes through.
 */
#include "access/access_state.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace lumex::access {
namespace {

struct ResolveCase {
  const char* name;
  const char* key;
  const char* window;
  const char* webview;
  Origin origin;
  std::size_t admitted;  // entries handed back; 0 means refused
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

class CompiledResolve : public ::testing::TestWithParam<ResolveCase> {
 protected:
  // One state serves the whole suite, so the compiled table is loaded once; resolve must leave it
  // unchanged for the cases to stay independent.
  static inline AccessState state{compiled_access_data()};
};

TEST_P(CompiledResolve, AdmitsOnlyExactKeysFromLocalMainWindow) {
  const ResolveCase& c = GetParam();
  // The result is an optional: refusal is an empty optional, not an empty list.
  auto admitted = state.resolve(c.key, c.window, c.webview, c.origin);
  if (c.admitted == 0) {
    EXPECT_FALSE(admitted) << c.key;
    return;
  }
  ASSERT_TRUE(admitted) << c.key;
  AclEntry main_entry;
  main_entry.windows = {"main"};
  // Compares whole entries, not just their number. ShellOpenTwice therefore expects two identical
  // entries for window "main", with no scope id, web-view pattern or remote URL in either.
  EXPECT_EQ(*admitted, std::vector<AclEntry>(c.admitted, main_entry));
}

const Origin kRemote = Origin::remote("https://elsewhere.example/");

// The refused rows mostly change one part of a call that would be admitted, so a failure points at
// the part that was matched too loosely. The case name becomes part of the test name and must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, CompiledResolve,
    ::testing::Values(
        ResolveCase{"Title", "plugin:window|title", "main", "main", Origin::local(), 1},
        ResolveCase{"AppVersion", "plugin:app|version", "main", "main", Origin::local(), 1},
        ResolveCase{"OpenUrl", "plugin:opener|open_url", "main", "main", Origin::local(), 1},
        ResolveCase{"ShellOpenTwice", "plugin:shell|open", "main", "main", Origin::local(), 2},
        ResolveCase{"AnyWebviewLabel", "plugin:window|title", "main", "side", Origin::local(), 1},
        ResolveCase{"NotInDefault", "plugin:window|close", "main", "main", Origin::local(), 0},
        ResolveCase{"OpenPath", "plugin:opener|open_path", "main", "main", Origin::local(), 0},
        ResolveCase{"LetterCase", "plugin:Window|title", "main", "main", Origin::local(), 0},
        ResolveCase{"TrailingSpace", "plugin:window|title ", "main", "main", Origin::local(), 0},
        ResolveCase{"ExtraPipe", "plugin:window|title|x", "main", "main", Origin::local(), 0},
        ResolveCase{"NoCommand", "plugin:window", "main", "main", Origin::local(), 0},
        ResolveCase{"UnknownFamily", "plugin:nope|title", "main", "main", Origin::local(), 0},
        ResolveCase{"AppCommand", "greet", "main", "main", Origin::local(), 0},
        ResolveCase{"WrongWindow", "plugin:window|title", "other", "main", Origin::local(), 0},
        ResolveCase{"WindowCase", "plugin:window|title", "Main", "main", Origin::local(), 0},
        ResolveCase{"Remote", "plugin:app|version", "main", "main", kRemote, 0},
        ResolveCase{"Empty", "", "main", "main", Origin::local(), 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Without remote_url the entry stays local; passing one both marks it remote and sets its pattern.
AclEntry entry(std::optional<std::uint64_t> scope_id, std::vector<std::string> windows,
               std::vector<std::string> webviews = {}, const char* remote_url = nullptr) {
  AclEntry e;
  e.scope_id = scope_id;
  e.windows = std::move(windows);
  e.webviews = std::move(webviews);
  if (remote_url != nullptr) {
    e.remote = true;
    e.remote_url_pattern = remote_url;
  }
  return e;
}

// A refusal and an empty answer both become an empty list here, so tests that must see a refusal
// check the optional itself. An entry without a scope id shows up as 0.
std::vector<std::uint64_t> scope_ids(const std::optional<std::vector<AclEntry>>& admitted) {
  std::vector<std::uint64_t> ids;
  if (admitted) {
    for (const AclEntry& e : *admitted) ids.push_back(e.scope_id.value_or(0));
  }
  return ids;
}

using Ids = std::vector<std::uint64_t>;

// Entries carry scope ids only to tell them apart in the answers.
AccessData fixture() {
  AccessData data;
  data.allowed["k"] = {
      entry(1, {"main"}),
      entry(2, {"win-*"}, {"side-?"}),
      entry(3, {}, {}),  // both lists empty: matches nobody
      entry(4, {"*"}, {}, "https://*.good.example/*"),
      entry(5, {"["}),  // does not compile: admits nobody
  };
  // Entry 1 serves local callers and entry 2 remote ones, so the id in the answer tells which side
  // matched.
  data.allowed["guarded"] = {entry(1, {"*"}), entry(2, {"*"}, {}, "https://*")};
  data.denied["guarded"] = {entry(std::nullopt, {}, {}, "https://evil.example/*")};
  data.allowed["local-denied"] = {entry(1, {"main"})};
  data.denied["local-denied"] = {entry(std::nullopt, {})};
  data.allowed["broken-deny"] = {entry(1, {"*"}, {}, "https://*")};
  data.denied["broken-deny"] = {entry(std::nullopt, {}, {}, "[")};
  return data;
}

TEST(Resolve, LabelsOriginAndTableOrder) {
  AccessState state(fixture());
  const Origin local = Origin::local();
  // Entry 1 matches the window label. Entry 4 has window pattern "*" but is remote, so it stays
  // out of a local answer.
  EXPECT_EQ(scope_ids(state.resolve("k", "main", "x", local)), (Ids{1}));
  // Web-view patterns are tried before window patterns; either may admit.
  EXPECT_EQ(scope_ids(state.resolve("k", "other", "side-1", local)), (Ids{2}));
  EXPECT_EQ(scope_ids(state.resolve("k", "win-a", "x", local)), (Ids{2}));
  // "?" stands for exactly one character: "side-1" matches "side-?" and "side-12" does not.
  EXPECT_EQ(scope_ids(state.resolve("k", "other", "side-12", local)), Ids{});
  // Entry 1 matches by window and entry 2 by web view. Both come back, in table order.
  EXPECT_EQ(scope_ids(state.resolve("k", "main", "side-2", local)), (Ids{1, 2}));
  EXPECT_EQ(scope_ids(state.resolve("k", "", "", local)), Ids{});
  // The label equals the text of entry 5's pattern, yet a pattern that does not compile is not
  // compared literally.
  EXPECT_EQ(scope_ids(state.resolve("k", "[", "[", local)), Ids{});
  // Remote callers match remote entries only, by their URL pattern.
  EXPECT_EQ(scope_ids(state.resolve("k", "main", "x", Origin::remote("https://a.good.example/p"))),
            (Ids{4}));
  EXPECT_EQ(scope_ids(state.resolve("k", "main", "x", Origin::remote("https://bad.example/p"))),
            Ids{});
}

TEST(Resolve, DeniedTableWinsForMatchingOrigins) {
  AccessState state(fixture());
  // The denied entry is remote, so it does not touch a local caller.
  EXPECT_EQ(scope_ids(state.resolve("guarded", "main", "main", Origin::local())), (Ids{1}));
  EXPECT_EQ(
      scope_ids(state.resolve("guarded", "main", "main", Origin::remote("https://fine.example/"))),
      (Ids{2}));
  EXPECT_FALSE(state.resolve("guarded", "main", "main", Origin::remote("https://evil.example/x")));
  // A denied entry refuses by origin alone, whatever its labels.
  EXPECT_FALSE(state.resolve("local-denied", "main", "main", Origin::local()));
  // A denied URL pattern that does not compile refuses every remote caller.
  EXPECT_FALSE(state.resolve("broken-deny", "main", "main", Origin::remote("https://a.example/")));
}

TEST(Refusal, NamesTheKeyAsSent) {
  EXPECT_EQ(refusal_text("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
  // The trailing space of the key is kept, hence the two spaces before "not".
  EXPECT_EQ(refusal_text("plugin:window|title "),
            "Command plugin:window|title  not allowed by ACL");
}

TEST(AccessStateData, CarriesCatalogueAndFlag) {
  AccessState state(compiled_access_data());
  EXPECT_FALSE(state.app_permissions());
  EXPECT_EQ(state.catalogue().permission_count(), 335u);
}

}  // namespace
}  // namespace lumex::access
