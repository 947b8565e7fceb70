#pragma once
// The opener's scope entries and the decisions of open_url and open_path.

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

// open_path: glob admission of the resolved path, then the application test. Fails with the
// forbidden-path text, or the invalid-glob text for an entry path that does not compile.
Result<void> check_path(const OpenerScope& scope, std::string_view path,
                        std::optional<std::string_view> application,
                        bool require_literal_leading_dot);

// A path rebuilt from its components: no repeated separators, no "." components, no trailing
// separator. ".." is kept as it stands.
std::string rebuild_path(std::string_view path);

}  // namespace lumex::opening
