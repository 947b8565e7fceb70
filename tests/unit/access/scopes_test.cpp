/*
 * Requests global and command scopes from AccessState with a converter that turns raw JSON entries
 * into typed ones. A shared counter in the converter shows when conversion really runs, and
 * comparing the returned pointers shows when a result is reused. The compiled access data serves
 * the opener's defaults, and a small fixture supplies scopes that join or fail to convert.
 */
#include "access/scopes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "access/access_state.h"

namespace lumex::access {
namespace {

struct UrlEntry {
  std::string url;
};

// Atomic because converters may run on several threads at once. It is shared by the tests in this
// file, so a test that checks it sets it to zero first.
std::atomic<int> conversions{0};

// Counts before checking, so an entry that fails to convert is counted as well.
Result<UrlEntry> to_url_entry(const Json& value) {
  ++conversions;
  // The order matters: indexing a const Json by a missing key is not allowed, so contains must
  // come before the type check of the member.
  if (!value.is_object() || !value.contains("url") || !value["url"].is_string()) {
    return Error{"expected a map with a text member url, found " + value.dump()};
  }
  return UrlEntry{value["url"].get<std::string>()};
}

std::vector<std::string> urls(const std::vector<UrlEntry>& entries) {
  std::vector<std::string> out;
  for (const UrlEntry& e : entries) out.push_back(e.url);
  return out;
}

using Texts = std::vector<std::string>;

TEST(GlobalScope, OpenerGetsTheFourDefaultUrlsInOrder) {
  AccessState state(compiled_access_data());
  auto scope = state.global_scope<UrlEntry>("opener", to_url_entry);
  ASSERT_TRUE(scope.ok()) << scope.error().message;
  EXPECT_EQ(urls((*scope)->allow), (Texts{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_TRUE((*scope)->deny.empty());

  // A family without a global scope, even the empty name, is not an error: the request succeeds
  // with both lists empty.
  for (const char* family : {"shell", "core:window", kAppAclFamily.data(), ""}) {
    auto none = state.global_scope<UrlEntry>(family, to_url_entry);
    ASSERT_TRUE(none.ok()) << family;
    EXPECT_TRUE((*none)->allow.empty() && (*none)->deny.empty()) << family;
  }
}

TEST(GlobalScope, ConvertedOncePerEntryTypeAndShared) {
  AccessState state(compiled_access_data());
  conversions = 0;
  auto first = state.global_scope<UrlEntry>("opener", to_url_entry);
  auto second = state.global_scope<UrlEntry>("opener", to_url_entry);
  ASSERT_TRUE(first.ok() && second.ok());
  // Compares addresses, not contents: both requests must return the very same converted object.
  EXPECT_EQ(first->get(), second->get());
  // The opener has four allow entries and no deny entries, so a single conversion of the scope
  // makes four calls.
  EXPECT_EQ(conversions, 4);

  // Another entry type is a conversion of its own.
  auto texts = state.global_scope<std::string>(
      "opener", [](const Json& v) -> Result<std::string> { return v.dump(); });
  ASSERT_TRUE(texts.ok());
  EXPECT_EQ((*texts)->allow.front(), R"({"url":"mailto:*"})");
}

TEST(GlobalScope, ConcurrentFirstRequestsConvertOnce) {
  AccessState state(compiled_access_data());
  conversions = 0;
  // One slot per thread, sized before the threads start. As no thread touches another's slot, the
  // writes need no lock, and the joins make them visible to the checks.
  std::vector<const void*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      auto scope = state.global_scope<UrlEntry>("opener", to_url_entry);
      seen[i] = scope.ok() ? scope->get() : nullptr;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(conversions, 4);
  for (const void* p : seen) EXPECT_EQ(p, seen.front());
  // If all eight requests failed, the slots would all be null and still equal, so equality alone
  // is not enough.
  EXPECT_NE(seen.front(), nullptr);
}

// Allow entries come first, deny entries second. In "bad" the allow entry converts and the deny
// entry does not, so the failure comes from the deny list. Scopes 1 and 2 convert, scope 3 does
// not.
AccessData scoped_fixture() {
  AccessData data;
  data.global_scopes["bad"] = ScopeLists{{Json{{"url", "a"}}}, {Json{{"url", 5}}}};
  data.command_scopes[1] = ScopeLists{{Json{{"url", "a"}}}, {Json{{"url", "b"}}}};
  data.command_scopes[2] = ScopeLists{{Json{{"url", "c"}}}, {}};
  data.command_scopes[3] = ScopeLists{{Json("not a map")}, {}};
  return data;
}

// Without an id the entry stands for a permission that has no scope of its own.
AclEntry with_scope(std::optional<std::uint64_t> id) {
  AclEntry e;
  e.scope_id = id;
  e.windows = {"main"};
  return e;
}

TEST(ScopeFailure, NamesTheConversionMessageAndIsNotKept) {
  AccessState state(scoped_fixture());
  // The second round asks again after a failure and must get the full error once more, not an
  // empty or half-converted scope.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto global = state.global_scope<UrlEntry>("bad", to_url_entry);
    ASSERT_FALSE(global.ok());
    EXPECT_EQ(global.error().message,
              "error deserializing scope: expected a map with a text member url, found "
              R"({"url":5})");
  }
  // Scope 1 converts, but scope 3 fails, and one failing scope fails the whole joined request.
  auto command = state.command_scope<UrlEntry>({with_scope(1), with_scope(3)}, to_url_entry);
  ASSERT_FALSE(command.ok());
  EXPECT_EQ(
      command.error().message,
      R"(error deserializing scope: expected a map with a text member url, found "not a map")");
}

TEST(CommandScope, JoinsScopedEntriesInEntryOrder) {
  AccessState state(scoped_fixture());
  // The lists follow the order of the entries, not of the ids: scope 2 gives "c", then scope 1
  // gives "a". The entry without a scope and id 99, which is not in the table, add nothing and
  // cause no error.
  auto joined = state.command_scope<UrlEntry>(
      {with_scope(2), with_scope(std::nullopt), with_scope(1), with_scope(99)}, to_url_entry);
  ASSERT_TRUE(joined.ok()) << joined.error().message;
  EXPECT_EQ(urls((*joined)->allow), (Texts{"c", "a"}));
  EXPECT_EQ(urls((*joined)->deny), (Texts{"b"}));

  conversions = 0;
  auto one = state.command_scope<UrlEntry>({with_scope(1)}, to_url_entry);
  auto again = state.command_scope<UrlEntry>({with_scope(1)}, to_url_entry);
  ASSERT_TRUE(one.ok() && again.ok());
  EXPECT_EQ(one->get(), again->get());
  EXPECT_EQ(conversions, 0);  // scope 1 was converted by the first request above

  // No entries at all, or entries without a scope, give an empty scope instead of an error.
  for (const std::vector<AclEntry>& acl : {std::vector<AclEntry>{}, {with_scope(std::nullopt)}}) {
    auto empty = state.command_scope<UrlEntry>(acl, to_url_entry);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE((*empty)->allow.empty() && (*empty)->deny.empty());
  }
}

TEST(CommandScope, CompiledOpenUrlCallHasNone) {
  AccessState state(compiled_access_data());
  auto acl = state.resolve("plugin:opener|open_url", "main", "main", Origin::local());
  ASSERT_TRUE(acl);
  auto scope = state.command_scope<UrlEntry>(*acl, to_url_entry);
  ASSERT_TRUE(scope.ok());
  // The call is allowed, yet its command scope is empty. The four default URLs belong to the
  // opener's global scope.
  EXPECT_TRUE((*scope)->allow.empty() && (*scope)->deny.empty());
}

// A converter may use the state itself: the table lock is not held while it runs.
TEST(GlobalScope, ConverterMayResolveWithoutDeadlock) {
  AccessState state(compiled_access_data());
  auto scope = state.global_scope<bool>("opener", [&](const Json&) -> Result<bool> {
    return state.resolve("plugin:window|title", "main", "main", Origin::local()).has_value();
  });
  ASSERT_TRUE(scope.ok());
  // One true for each of the opener's four entries, so resolve found an answer on every call from
  // inside the converter.
  EXPECT_EQ((*scope)->allow, std::vector<bool>(4, true));
}

}  // namespace
}  // namespace lumex::access
