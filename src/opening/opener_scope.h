#pragma once
// The opener's scope entries and the decisions of open_url and open_path.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/glob.h"
#include "access/scopes.h"
#include "base/json.h"
#include "base/result.h"

namespace lumex::opening {

// Which application a call may name (the entry's `app` member).
struct AppCondition {
  enum class Kind {
    NoApplication,  // absent or null: only calls that name none
    Any,            // true
    Never,          // false
    Exactly,        // a string: only that application, byte for byte
  };
  Kind kind = Kind::NoApplication;
  std::string name;

  // `value` is the member, or nullptr when it is absent.
  static Result<AppCondition> from_json(const Json* value);
  bool matches(std::optional<std::string_view> application) const;
};

// A scope entry: {"url": glob, "app"?: ...} or {"path": path, "app"?: ...}.
struct OpenerEntry {
  enum class Kind { Url, Path };
  Kind kind = Kind::Url;
  std::optional<access::Glob> url;
  // The expanded path; none when its base directory is unknown on this system.
  std::optional<std::string> path;
  AppCondition app;

  static Result<OpenerEntry> from_json(const Json& value);
};

// Expands a leading base-directory variable ($HOME, $DOCUMENT, ...). Nothing when the variable
// names a directory this system does not have; an error for an unknown variable.
Result<std::optional<std::string>> expand_base_directory(std::string_view path);

// The lists one check uses: the command scope's entries, then the family's global ones. Holds
// the shared converted scopes; copies no entry.
class OpenerScope {
 public:
  using Handle = access::ScopeHandle<OpenerEntry>;
  OpenerScope(Handle command, Handle global);

  const std::vector<const OpenerEntry*>& allow() const { return allow_; }
  const std::vector<const OpenerEntry*>& deny() const { return deny_; }

 private:
  Handle command_, global_;
  std::vector<const OpenerEntry*> allow_, deny_;
};

// open_url: a deny match wins; otherwise the first allow match admits. Fails with the
// forbidden-URL text.
Result<void> check_url(const OpenerScope& scope, std::string_view url,
                       std::optional<std::string_view> application);

// What the file system says about the paths of one open_path check.
struct ResolvedPaths {
  // Where the requested path leads (a link followed, then made canonical when it exists, then
  // rebuilt); nothing when it cannot be resolved.
  std::optional<std::string> requested;
  // Canonical form of each existing parent folder of the scope's path entries (rebuilt form).
  std::map<std::string, std::string, std::less<>> real_parents;
};

// Reads the file system for a check of `path` against `scope` (path_resolution.cpp).
ResolvedPaths resolve_paths(const OpenerScope& scope, std::string_view path);

// open_path: glob admission of the resolved path, then the application test. Decides on what
// it is given and reads nothing. Fails with the forbidden-path text, or the invalid-glob text
// for an entry path that does not compile.
Result<void> check_path(const OpenerScope& scope, std::string_view path,
                        const ResolvedPaths& resolved, std::optional<std::string_view> application,
                        bool require_literal_leading_dot);

// The folder part of a path ("/" for a top-level name, "" for a bare name), its last
// component, and a folder joined with a name.
std::string_view parent_of(std::string_view path);
std::string_view last_component(std::string_view path);
std::string join(std::string_view dir, std::string_view name);

// A path rebuilt from its components: no repeated separators, no "." components, no trailing
// separator. ".." is kept as it stands.
std::string rebuild_path(std::string_view path);

}  // namespace lumex::opening
