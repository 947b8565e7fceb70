/*
 * Converts the opener's JSON scope entries and decides whether open_url and open_path may go
 * ahead. URL globs are compiled during conversion, while path entries stay text until check_path()
 * compiles them together with their canonical forms from resolve_paths(). OpenerScope gathers
 * pointers to the command's and the global entries, deny apart from allow, and both checks refuse
 * unless something allows the request. check_url() tests the application within each entry,
 * check_path() in a separate pass after the globs. The path helpers are shared with the code that
 * fills `real_parents`, so both sides must derive the same parent text.
 */
#include "opening/opener_scope.h"

#include <array>

#include "opening/opening_errors.h"
#include "platform/dirs.h"

namespace lumex::opening {

// The result is a view into `path`, so the caller's string must outlive it.
std::string_view parent_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// A trailing separator gives an empty name, which is why callers pass a rebuilt path.
std::string_view last_component(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// An empty `dir` would turn "x" into "/x", so callers have to handle a path without a folder
// before joining.
std::string join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.ends_with('/')) out += '/';
  out += name;
  return out;
}

namespace {

// Adds the entry path's pattern, and the pattern of its canonical form when its parent exists.
Result<void> add_patterns(std::vector<access::Glob>& patterns, const std::string& path,
                          const ResolvedPaths& resolved) {
  // resolve_paths() keys its map by the parent of the rebuilt path, so the lookup below must
  // rebuild in the same way.
  const std::string rebuilt = rebuild_path(path);
  std::vector<std::string> texts{rebuilt};
  const auto real = resolved.real_parents.find(parent_of(rebuilt));
  if (real != resolved.real_parents.end()) {
    texts.push_back(join(real->second, last_component(rebuilt)));
  }
  for (const std::string& text : texts) {
    Result<access::Glob> glob = access::Glob::compile(text);
    if (!glob) return Error{std::string(kInvalidGlobPrefix) + glob.error().message};
    patterns.push_back(std::move(glob).value());
  }
  return {};
}

struct BaseDirectory {
  std::string_view variable;
  platform::Dir directory;
};

// Names are compared whole and with case. The array size has to follow the rows: a row too many
// does not compile, and a row too few leaves a blank entry.
constexpr std::array<BaseDirectory, 15> kBaseDirectories{{
    {"$HOME", platform::Dir::Home},
    {"$TEMP", platform::Dir::Temp},
    {"$CONFIG", platform::Dir::Config},
    {"$DATA", platform::Dir::Data},
    {"$LOCALDATA", platform::Dir::LocalData},
    {"$CACHE", platform::Dir::Cache},
    {"$RUNTIME", platform::Dir::Runtime},
    {"$DESKTOP", platform::Dir::Desktop},
    {"$DOCUMENT", platform::Dir::Document},
    {"$DOWNLOAD", platform::Dir::Download},
    {"$AUDIO", platform::Dir::Audio},
    {"$PICTURE", platform::Dir::Picture},
    {"$PUBLIC", platform::Dir::Public},
    {"$TEMPLATE", platform::Dir::Template},
    {"$VIDEO", platform::Dir::Video},
}};

}  // namespace

Result<AppCondition> AppCondition::from_json(const Json* value) {
  if (value == nullptr || value->is_null()) return AppCondition{};
  if (value->is_boolean()) {
    return AppCondition{value->get<bool>() ? Kind::Any : Kind::Never, {}};
  }
  if (value->is_string()) return AppCondition{Kind::Exactly, value->get<std::string>()};
  return Error{bad_app_condition(value->type_name())};
}

bool AppCondition::matches(std::optional<std::string_view> application) const {
  switch (kind) {
    case Kind::NoApplication:
      return !application.has_value();
    case Kind::Any:
      return true;
    case Kind::Never:
      return false;
    case Kind::Exactly:
      return application.has_value() && *application == name;
  }
  // Each Kind returns above; a value outside the enum admits nothing.
  return false;
}

// `app` is converted first, so a bad condition is reported before a missing target. When an entry
// has both `url` and `path`, `url` decides and `path` is not even type-checked.
Result<OpenerEntry> OpenerEntry::from_json(const Json& value) {
  if (!value.is_object()) {
    return Error{entry_not_a_map(value.type_name())};
  }
  const auto app_member = value.find("app");
  Result<AppCondition> app =
      AppCondition::from_json(app_member == value.end() ? nullptr : &*app_member);
  if (!app) return app.error();

  OpenerEntry entry;
  entry.app = std::move(app).value();
  if (const auto url = value.find("url"); url != value.end()) {
    if (!url->is_string()) return Error{member_not_a_string("url", url->type_name())};
    Result<access::Glob> glob = access::Glob::compile(url->get<std::string>());
    if (!glob) return glob.error();
    entry.kind = Kind::Url;
    entry.url = std::move(glob).value();
    return entry;
  }
  if (const auto path = value.find("path"); path != value.end()) {
    if (!path->is_string()) {
      return Error{member_not_a_string("path", path->type_name())};
    }
    Result<std::optional<std::string>> expanded = expand_base_directory(path->get<std::string>());
    if (!expanded) return expanded.error();
    entry.kind = Kind::Path;
    // Can be empty without being an error, when the system lacks the base directory. Such an entry
    // adds no pattern in check_path().
    entry.path = std::move(expanded).value();
    return entry;
  }
  return Error{std::string(kEntryWithoutTarget)};
}

Result<std::optional<std::string>> expand_base_directory(std::string_view path) {
  if (!path.starts_with('$')) return std::optional<std::string>(std::string(path));
  const std::size_t end = path.find('/');
  const std::string_view variable = path.substr(0, end);
  for (const BaseDirectory& base : kBaseDirectories) {
    if (base.variable != variable) continue;
    std::optional<std::string> directory = platform::directory(base.directory);
    if (!directory) return std::optional<std::string>();
    std::string expanded = std::move(*directory);
    // A bare variable has no separator, and substr() with npos would throw.
    if (end != std::string_view::npos) expanded += path.substr(end);
    return std::optional<std::string>(std::move(expanded));
  }
  return Error{unknown_base_variable(variable)};
}

// The lists point into the converted scopes, which `command_` and `global_` hold for as long as
// this object lives. The loop reads the members because the parameters have been moved from; a
// null handle adds nothing.
OpenerScope::OpenerScope(Handle command, Handle global)
    : command_(std::move(command)), global_(std::move(global)) {
  for (const Handle* scope : {&command_, &global_}) {
    if (!*scope) continue;
    for (const OpenerEntry& entry : (*scope)->allow) allow_.push_back(&entry);
    for (const OpenerEntry& entry : (*scope)->deny) deny_.push_back(&entry);
  }
}

Result<void> check_url(const OpenerScope& scope, std::string_view url,
                       std::optional<std::string_view> application) {
  // Target and application must fit the same entry. This holds for deny entries too: one without
  // `app` refuses only calls that name no application.
  auto entry_matches = [&](const OpenerEntry* entry) {
    return entry->kind == OpenerEntry::Kind::Url && entry->url &&
           entry->url->matches(url, access::kUrlGlob) && entry->app.matches(application);
  };
  for (const OpenerEntry* entry : scope.deny()) {
    if (entry_matches(entry)) return Error{url_not_allowed(url, application)};
  }
  for (const OpenerEntry* entry : scope.allow()) {
    if (entry_matches(entry)) return {};
  }
  // Also reached with an empty allow list, so a URL that no entry mentions is refused.
  return Error{url_not_allowed(url, application)};
}

Result<void> check_path(const OpenerScope& scope, std::string_view path,
                        const ResolvedPaths& resolved, std::optional<std::string_view> application,
                        bool require_literal_leading_dot) {
  // Patterns are compiled before the request is looked at, so an invalid glob in a path entry is
  // reported even for a request that would be refused anyway.
  std::vector<access::Glob> allowed, forbidden;
  for (const OpenerEntry* entry : scope.allow()) {
    if (entry->kind != OpenerEntry::Kind::Path || !entry->path) continue;
    if (Result<void> added = add_patterns(allowed, *entry->path, resolved); !added) return added;
  }
  for (const OpenerEntry* entry : scope.deny()) {
    if (entry->kind != OpenerEntry::Kind::Path || !entry->path) continue;
    if (Result<void> added = add_patterns(forbidden, *entry->path, resolved); !added) return added;
  }

  // Quotes the path as the page sent it, so the text does not tell where a link led.
  const Error refused{path_not_allowed(path, application)};
  if (path.find('\0') != std::string_view::npos) return refused;
  // The matching below dereferences `requested`, so this test must come first.
  if (!resolved.requested) return refused;

  access::GlobOptions options = access::kPathGlob;
  options.require_literal_leading_dot = require_literal_leading_dot;
  auto any_matches = [&](const std::vector<access::Glob>& patterns) {
    for (const access::Glob& glob : patterns) {
      if (glob.matches(*resolved.requested, options)) return true;
    }
    return false;
  };
  // With no allow pattern the second test fails, so an empty scope refuses every path.
  if (any_matches(forbidden) || !any_matches(allowed)) return refused;

  for (const OpenerEntry* entry : scope.allow()) {
    if (entry->kind == OpenerEntry::Kind::Path && entry->app.matches(application)) return {};
  }
  return refused;
}

// "/a//./b/" becomes "/a/b". A relative path keeps a "." that comes first, so "./x/./y" becomes
// "./x/y"; an empty path stays empty.
std::string rebuild_path(std::string_view path) {
  const bool absolute = path.starts_with('/');
  std::string out = absolute ? "/" : "";
  bool first = true;
  std::size_t start = 0;
  // After a trailing separator `start` equals size(), which gives one last empty component; `end +
  // 1` then passes the size and ends the loop.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    const bool keep = !component.empty() && (component != "." || (first && !absolute));
    if (keep) {
      if (!out.empty() && !out.ends_with('/')) out += '/';
      out += component;
      first = false;
    } else if (!component.empty()) {
      first = false;
    }
    start = end + 1;
  }
  return out;
}

}  // namespace lumex::opening
