/*
 * Pins the compiled-in permission catalogue and ties it to the access table. The first tests check
 * its totals, the allow and deny pair behind each command, the lifetime of copies and a few
 * members by name. GrantExpansion then walks the grant's references through the catalogue,
 * counting the commands and collecting the scopes it reaches. The last test compares that result
 * with the compiled table in both directions, so a change to the grant, the catalogue or the table
 * must be matched in the others.
 */
#include "access/catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "access/access_state.h"

namespace lumex::access {
namespace {

// Copies the names into owned strings, so they can be compared with a literal list and printed on
// failure.
std::vector<std::string> texts(Names names) { return {names.begin(), names.end()}; }

TEST(Catalogue, FamiliesCommandsAndPermissionCounts) {
  const Catalogue catalogue = compiled_catalogue();
  std::vector<std::string> keys;
  for (const auto& [key, family] : catalogue.families) keys.emplace_back(key);
  // The comparison is ordered, so it also fixes the order in which families are iterated.
  EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:app", "core:event", "core:image",
                                            "core:menu", "core:path", "core:resources", "core:tray",
                                            "core:webview", "core:window", "opener", "shell"}));
  EXPECT_EQ(catalogue.family(kAppAclFamily), nullptr);
  EXPECT_EQ(catalogue.command_count(), 167u);
  // 167 commands with an allow and a deny permission each give 334; opener's "allow-default-urls",
  // which names no command, makes 335.
  EXPECT_EQ(catalogue.permission_count(), 335u);

  const std::map<std::string, std::size_t> permissions_per_family = {
      {"core", 0},          {"core:app", 28},     {"core:event", 8},     {"core:image", 10},
      {"core:menu", 44},    {"core:path", 16},    {"core:resources", 2}, {"core:tray", 22},
      {"core:webview", 36}, {"core:window", 152}, {"opener", 7},         {"shell", 10}};
  for (const auto& [key, count] : permissions_per_family) {
    const PermissionFamily* family = catalogue.family(key);
    // Stops the test before a missing family is dereferenced below.
    ASSERT_NE(family, nullptr) << key;
    EXPECT_EQ(family->permissions.size(), count) << key;
    ASSERT_TRUE(family->default_set) << key;
    EXPECT_EQ(family->default_set->identifier, "default");
    EXPECT_EQ(family->default_set->description, "");
    EXPECT_TRUE(family->permission_sets.empty()) << key;
    EXPECT_FALSE(family->global_scope_schema) << key;
  }
}

TEST(Catalogue, EveryCommandHasItsAllowAndDenyPair) {
  const Catalogue catalogue = compiled_catalogue();
  for (const auto& [key, family] : catalogue.families) {
    for (std::string_view command : family.commands) {
      const Permission* allow = catalogue.permission(key, allow_permission_id(command));
      const Permission* deny = catalogue.permission(key, deny_permission_id(command));
      ASSERT_NE(allow, nullptr) << key << " " << command;
      ASSERT_NE(deny, nullptr) << key << " " << command;
      // A generated permission names its own command and nothing else, so granting one command
      // cannot bring in another.
      EXPECT_EQ(texts(allow->commands_allowed), std::vector<std::string>{std::string(command)});
      EXPECT_TRUE(allow->commands_denied.empty());
      EXPECT_EQ(texts(deny->commands_denied), std::vector<std::string>{std::string(command)});
      EXPECT_TRUE(deny->commands_allowed.empty());
      // Scopes are not part of the generated pairs; a permission such as "allow-default-urls"
      // carries them instead.
      EXPECT_FALSE(allow->scope_allow || allow->scope_deny || deny->scope_allow ||
                   deny->scope_deny);
      EXPECT_FALSE(allow->version || allow->description || allow->platforms);
    }
  }
}

// Identifiers are views into storage the copies share; a copy must outlive its original.
TEST(Catalogue, CopyOutlivesTheOriginal) {
  Catalogue copy;
  {
    const Catalogue original = compiled_catalogue();
    // The original is destroyed at the end of this block, so the lookups below work only if the
    // copy keeps the shared storage alive.
    copy = original;
  }
  for (const auto& [key, family] : copy.families) {
    for (std::string_view command : family.commands) {
      const Permission* deny = copy.permission(key, deny_permission_id(command));
      ASSERT_NE(deny, nullptr) << key << " " << command;
      EXPECT_EQ(deny->identifier, deny_permission_id(command));
    }
  }
}

TEST(Catalogue, NamedMembers) {
  const Catalogue catalogue = compiled_catalogue();
  struct Case {
    const char* family;
    const char* permission;
    std::vector<std::string> allowed, denied;
  };
  // Shows the naming rule: underscores in a command become hyphens in its permission id, so
  // "set_title" gives "allow-set-title", while the permission still lists the command with its
  // underscore.
  const std::vector<Case> cases = {
      {"core:window", "allow-set-title", {"set_title"}, {}},
      {"core:window", "deny-set-title", {}, {"set_title"}},
      {"core:app", "allow-shell-version", {"shell_version"}, {}},
      {"core:menu", "allow-set-as-windows-menu-for-nsapp", {"set_as_windows_menu_for_nsapp"}, {}},
      {"opener", "allow-open-path", {"open_path"}, {}},
      {"opener", "deny-open-url", {}, {"open_url"}},
      {"shell", "allow-stdin-write", {"stdin_write"}, {}},
  };
  for (const Case& c : cases) {
    const Permission* p = catalogue.permission(c.family, c.permission);
    ASSERT_NE(p, nullptr) << c.family << " " << c.permission;
    EXPECT_EQ(p->identifier, c.permission);
    EXPECT_EQ(texts(p->commands_allowed), c.allowed) << c.permission;
    EXPECT_EQ(texts(p->commands_denied), c.denied) << c.permission;
  }
  // The underscore spelling is not accepted as an alias.
  EXPECT_EQ(catalogue.permission("core:window", "allow-set_title"), nullptr);
  // "core" holds no permissions of its own, and a lookup there does not search the "core:"
  // families.
  EXPECT_EQ(catalogue.permission("core", "allow-version"), nullptr);

  // This permission grants no command; it adds URL patterns for the opener family, which the grant
  // expansion below collects as global scope.
  const Permission* urls = catalogue.permission("opener", "allow-default-urls");
  ASSERT_NE(urls, nullptr);
  EXPECT_TRUE(urls->commands_allowed.empty());
  EXPECT_TRUE(urls->commands_denied.empty());
  EXPECT_FALSE(urls->scope_deny);
  ASSERT_TRUE(urls->scope_allow);
  EXPECT_EQ(Json(*urls->scope_allow), Json::parse(R"([{"url": "mailto:*"}, {"url": "tel:*"},
                                                      {"url": "http://*"}, {"url": "https://*"}])"));

  // The members name the default sets of other families, which is why the expansion has to follow
  // references from family to family.
  EXPECT_EQ(texts(catalogue.family("core")->default_set->members),
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(texts(catalogue.family("opener")->default_set->members),
            (std::vector<std::string>{"allow-open-url", "allow-reveal-item-in-dir",
                                      "allow-default-urls"}));
  EXPECT_EQ(
      texts(catalogue.family("core:event")->default_set->members),
      (std::vector<std::string>{"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}));
}

// Expands the application's grant against the catalogue, the way the build resolved it, so the
// compiled-in table and the catalogue can never drift apart.
class GrantExpansion {
 public:
  // Keeps a reference, so the catalogue must outlive this object.
  explicit GrantExpansion(const Catalogue& catalogue) : catalogue_(catalogue) {}

  // Follows one reference down to single permissions. "core:default" opens the set of "core"; its
  // member "core:event:default" opens that of "core:event"; there "allow-listen" has no colon,
  // stays in "core:event" and counts "plugin:event|listen". The recursion relies on sets not
  // containing themselves, directly or through others.
  void reach(const std::string& reference, const std::string& current_family) {
    std::string family = current_family;
    std::string id = reference;
    // Splits at the last colon, because family names contain one too: "core:event:default" gives
    // "core:event" and "default".
    if (auto colon = reference.rfind(':'); colon != std::string::npos) {
      family = reference.substr(0, colon);
      id = reference.substr(colon + 1);
    }
    const PermissionFamily* f = catalogue_.family(family);
    // A failed ASSERT returns from this call alone; the callers go on with their remaining
    // members.
    ASSERT_NE(f, nullptr) << "unknown family in " << reference;
    const PermissionSet* set = nullptr;
    if (id == "default" && f->default_set) set = &*f->default_set;
    // A set explicitly named like the id takes precedence over the family's default set.
    if (const PermissionSet* named = f->permission_set(id)) set = named;
    if (set != nullptr) {
      // Passes on the family just resolved, not current_family, so that bare member names are
      // looked up where their set lives.
      for (std::string_view member : set->members) reach(std::string(member), family);
      return;
    }
    const Permission* permission = catalogue_.permission(family, id);
    ASSERT_NE(permission, nullptr) << "unknown permission " << reference << " in " << family;
    // Command keys drop the "core:" prefix: "core:window" becomes "window", while "opener" stays
    // as it is.
    const std::string short_name = family.starts_with("core:") ? family.substr(5) : family;
    for (std::string_view command : permission->commands_allowed) {
      // Counts rather than marks: a command reached along two paths must have two entries in the
      // table.
      ++entries["plugin:" + short_name + "|" + std::string(command)];
    }
    if (permission->scope_allow) {
      // Scopes are filed under the full family name, unlike the command keys, and are appended in
      // the order the references are followed.
      auto& lists = global_scopes[family];
      lists.allow.insert(lists.allow.end(), permission->scope_allow->begin(),
                         permission->scope_allow->end());
    }
  }

  // Command key to the number of times the grant reaches it.
  std::map<std::string, int> entries;
  GlobalScopeStore global_scopes;

 private:
  const Catalogue& catalogue_;
};

TEST(Catalogue, AllowedTableIsExactlyWhatTheGrantReaches) {
  const AccessData data = compiled_access_data();
  GrantExpansion grant(data.catalogue);
  for (const char* reference :
       {"core:default", "opener:default", "shell:default", "shell:allow-open"}) {
    // These references all name their family, so the empty current family is never used.
    // "shell:allow-open" reaches a command that "shell:default" already grants.
    grant.reach(reference, "");
  }

  std::map<std::string, int> table;
  AclEntry expected_entry;
  expected_entry.windows = {"main"};
  for (const auto& [key, entries] : data.allowed) {
    table[key] = static_cast<int>(entries.size());
    for (const AclEntry& entry : entries) EXPECT_EQ(entry, expected_entry) << key;
  }
  // Report the keys that differ: the whole maps are too long to read.
  for (const auto& [key, count] : grant.entries) {
    // A key absent from the table is reported as 0 entries; calling at() for it would throw and
    // end the test early.
    EXPECT_EQ(table.count(key) ? table.at(key) : 0, count) << key << " entries in the table";
  }
  // The loop above cannot see keys that exist in the table alone, so this one looks from the other
  // side.
  for (const auto& [key, count] : table) {
    EXPECT_TRUE(grant.entries.count(key)) << key << " is in the table but no grant reaches it";
  }
  EXPECT_EQ(data.global_scopes, grant.global_scopes);

  EXPECT_EQ(data.allowed.size(), 91u);
  std::size_t entry_count = 0;
  for (const auto& [key, entries] : data.allowed) entry_count += entries.size();
  // One more than the number of keys, because "plugin:shell|open" holds two entries.
  EXPECT_EQ(entry_count, 92u);
  EXPECT_EQ(data.allowed.at("plugin:shell|open").size(), 2u);
  EXPECT_TRUE(data.denied.empty());
  EXPECT_TRUE(data.command_scopes.empty());
  EXPECT_FALSE(data.app_permissions);
}

}  // namespace
}  // namespace lumex::access
