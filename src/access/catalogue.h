#pragma once
// The permission catalogue: for every command family of the shell and its plug-ins, the
// permissions a grant may name and the family's `default` set. Carried whole in the
// access-control state; nothing in the admission path reads it.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace lumex::access {

// Family key reserved for the application's own commands.
inline constexpr std::string_view kAppAclFamily = "__app-acl__";

struct Permission {
  std::string identifier;
  std::optional<std::uint64_t> version;
  std::optional<std::string> description;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
  std::optional<std::vector<Json>> scope_allow;
  std::optional<std::vector<Json>> scope_deny;
  std::optional<std::vector<std::string>> platforms;  // absent: every platform

  friend bool operator==(const Permission&, const Permission&) = default;
};

// Members without a family prefix name a permission or set of the same family; "fam:member"
// names one of family "fam" (so "core:path:default" is family "core:path", member "default").
struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;

  friend bool operator==(const PermissionSet&, const PermissionSet&) = default;
};

struct Family {
  std::optional<PermissionSet> default_set;
  std::map<std::string, Permission, std::less<>> permissions;
  std::map<std::string, PermissionSet, std::less<>> permission_sets;
  std::optional<Json> global_scope_schema;
  // Every command of the family, in byte order (each yields its allow-/deny- permissions).
  std::vector<std::string> commands;
};

struct Catalogue {
  std::map<std::string, Family, std::less<>> families;

  const Family* family(std::string_view key) const;
  const Permission* permission(std::string_view family, std::string_view identifier) const;
  std::size_t command_count() const;
  std::size_t permission_count() const;
};

// "allow-" / "deny-" followed by the command with every "_" turned into "-".
std::string allow_permission_id(std::string_view command);
std::string deny_permission_id(std::string_view command);

// The opener's default URL scope ({"url": ...} maps: mail, telephone, http, https links).
std::vector<Json> default_url_scope();

// The catalogue of this program: 12 families, 167 commands, 335 permissions.
Catalogue compiled_catalogue();

}  // namespace lumex::access
