#pragma once
// The access-control state: allowed and denied tables, permission catalogue, scope stores and
// the application-permissions flag. Built once at context creation, moved into the shell, and
// only read afterwards. Its lock is held for a table lookup or a scope-store read only.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/acl_entry.h"
#include "access/catalogue.h"
#include "access/scopes.h"

namespace lumex::access {

using CommandTable = std::map<std::string, std::vector<AclEntry>, std::less<>>;

// The compiled-in access-control data that the application context carries.
struct AccessData {
  Catalogue catalogue;
  CommandTable allowed;
  CommandTable denied;
  ScopeStore command_scopes;  // by scope id
  GlobalScopeStore global_scopes;  // by family key
  bool app_permissions = false;
};

// Builds the compiled-in data of this program (91 keys, 92 entries, 12 families, ...).
AccessData compiled_access_data();

class AccessState {
 public:
  explicit AccessState(AccessData data);

  // Entries that admit the call (copies, table order), or nothing when the call is refused.
  std::optional<std::vector<AclEntry>> resolve(std::string_view key, std::string_view window,
                                               std::string_view webview, const Origin& origin) const;

  bool app_permissions() const;

  // Scope requests (see scopes.h for the typed, cached conversions).
  ScopeCache& scopes() const;

 private:
  mutable std::mutex lock_;
  AccessData data_;
  mutable ScopeCache scopes_;
};

}  // namespace lumex::access
