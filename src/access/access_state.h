#pragma once
// The access-control state: allowed and denied tables, permission catalogue, scope stores and
// the application-permissions flag. Built once at context creation, moved into the shell, and
// only read afterwards. Its lock is held for a table lookup or a scope-store read only, never
// while a scope is converted or a handler runs.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "access/acl_entry.h"
#include "access/catalogue.h"
#include "access/scopes.h"

namespace lumex::access {

// Command key -> its entries, ordered by key in plain byte order.
using CommandTable = std::map<std::string, std::vector<AclEntry>, std::less<>>;

// The compiled-in access-control data that the application context carries.
struct AccessData {
  Catalogue catalogue;
  CommandTable allowed;
  CommandTable denied;
  ScopeStore command_scopes;       // by scope id
  GlobalScopeStore global_scopes;  // by family key
  bool app_permissions = false;
};

// The compiled-in data of this program: 12 families, 91 keys with 92 entries, nothing denied, no
// command scope, the opener's global URL scope.
AccessData compiled_access_data();

// "Command <key> not allowed by ACL": what a page gets for a refused call.
std::string refusal_text(std::string_view key);

class AccessState {
 public:
  // Window, web-view and remote URL patterns are shell-style globs (see glob.h), compiled here
  // once; a URL pattern is matched against the caller's whole address. A pattern that does not
  // compile admits nobody, and a denied entry whose URL pattern does not compile refuses every
  // remote caller.
  explicit AccessState(AccessData data);
  ~AccessState();
  AccessState(const AccessState&) = delete;
  AccessState& operator=(const AccessState&) = delete;

  // Entries that admit the call (copies, table order), or nothing when the call is refused.
  std::optional<std::vector<AclEntry>> resolve(std::string_view key, std::string_view window,
                                               std::string_view webview,
                                               const Origin& origin) const;

  bool app_permissions() const { return app_permissions_; }
  const Catalogue& catalogue() const { return catalogue_; }

  // The global scope of `family` (for example "opener") as `Entry` values, converted on the first
  // request of this (family, Entry) and shared afterwards. A family without a global scope gives
  // two empty lists. Fails with "error deserializing scope: " + the converter's message.
  template <class Entry, ScopeConverter<Entry> F>
  Result<ScopeHandle<Entry>> global_scope(std::string_view family, F&& convert) const;

  // The command scope of a call: the stored scopes named by the scope ids of its admitting
  // entries, in entry order, each converted once per (scope id, Entry).
  template <class Entry, ScopeConverter<Entry> F>
  Result<ScopeHandle<Entry>> command_scope(const std::vector<AclEntry>& acl, F&& convert) const;

 private:
  struct Rule;
  using RuleTable = std::map<std::string, std::vector<Rule>, std::less<>>;

  // A stored scope (or none) converted to `Entry` lists, type-erased for the cache.
  template <class Entry, class F>
  static Result<ScopeCache::Erased> convert_shared(const ScopeLists* stored, F& convert) {
    if (stored == nullptr) return ScopeCache::Erased(empty_scope<Entry>());
    Result<ScopeList<Entry>> converted = convert_scope<Entry>(*stored, convert);
    if (!converted) return converted.error();
    return ScopeCache::Erased(
        std::make_shared<const ScopeList<Entry>>(std::move(converted).value()));
  }

  // Store reads under the lock; the stores never change, so the pointers stay valid.
  const ScopeLists* stored_global(std::string_view family) const;
  const ScopeLists* stored_command(std::uint64_t scope_id) const;

  mutable std::mutex lock_;
  std::unique_ptr<RuleTable> allowed_;
  std::unique_ptr<RuleTable> denied_;
  Catalogue catalogue_;
  ScopeStore command_scopes_;
  GlobalScopeStore global_scopes_;
  bool app_permissions_ = false;
  mutable ScopeCache scopes_;
};

template <class Entry, ScopeConverter<Entry> F>
Result<ScopeHandle<Entry>> AccessState::global_scope(std::string_view family, F&& convert) const {
  auto erased = scopes_.global(
      family, typeid(Entry), [&] { return convert_shared<Entry>(stored_global(family), convert); });
  if (!erased) return erased.error();
  return std::static_pointer_cast<const ScopeList<Entry>>(*erased);
}

template <class Entry, ScopeConverter<Entry> F>
Result<ScopeHandle<Entry>> AccessState::command_scope(const std::vector<AclEntry>& acl,
                                                      F&& convert) const {
  std::vector<ScopeHandle<Entry>> parts;
  for (const AclEntry& entry : acl) {
    if (!entry.scope_id) continue;
    const std::uint64_t id = *entry.scope_id;
    auto erased = scopes_.command(
        id, typeid(Entry), [&] { return convert_shared<Entry>(stored_command(id), convert); });
    if (!erased) return erased.error();
    parts.push_back(std::static_pointer_cast<const ScopeList<Entry>>(*erased));
  }
  if (parts.empty()) return empty_scope<Entry>();
  if (parts.size() == 1) return parts.front();
  // Several scoped entries: their lists joined in entry order.
  auto joined = std::make_shared<ScopeList<Entry>>();
  for (const auto& part : parts) {
    joined->allow.insert(joined->allow.end(), part->allow.begin(), part->allow.end());
    joined->deny.insert(joined->deny.end(), part->deny.begin(), part->deny.end());
  }
  return ScopeHandle<Entry>(std::move(joined));
}

}  // namespace lumex::access
