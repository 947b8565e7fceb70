#pragma once
// The permission catalogue: for every command family of the shell and its plug-ins, the
// permissions a grant may name and the family's `default` set. Carried whole in the
// access-control state; nothing in the admission path reads it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace lumex::access {

// Family key reserved for the application's own commands.
inline constexpr std::string_view kAppAclFamily = "__app-acl__";

// A list of constant names (commands, set members, platforms), read in place.
using Names = std::span<const std::string_view>;

// Texts are views: constant names point into compiled-in data, derived identifiers into the
// catalogue's own storage, which every copy of the catalogue shares.
struct Permission {
  std::string_view identifier;
  std::optional<std::uint64_t> version;
  std::optional<std::string_view> description;
  Names commands_allowed;
  Names commands_denied;
  std::optional<std::vector<Json>> scope_allow;
  std::optional<std::vector<Json>> scope_deny;
  std::optional<Names> platforms;  // absent: every platform
};

// Members without a family prefix name a permission or set of the same family; "fam:member"
// names one of family "fam" (so "core:path:default" is family "core:path", member "default").
struct PermissionSet {
  std::string_view identifier;
  std::string_view description;
  Names members;
};

struct PermissionFamily {
  std::optional<PermissionSet> default_set;
  std::vector<Permission> permissions;         // ordered by identifier
  std::vector<PermissionSet> permission_sets;  // ordered by identifier
  std::optional<Json> global_scope_schema;
  Names commands;  // every command of the family, in byte order

  const Permission* permission(std::string_view identifier) const;
  const PermissionSet* permission_set(std::string_view identifier) const;
};

struct Catalogue {
  std::map<std::string_view, PermissionFamily, std::less<>> families;
  std::shared_ptr<const std::string> derived_ids;  // storage of the allow-/deny- identifiers

  const PermissionFamily* family(std::string_view key) const;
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
