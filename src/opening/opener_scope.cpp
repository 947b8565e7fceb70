#include "opening/opener_scope.h"

#include <glib.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "opening/errors.h"

namespace lumex::opening {

namespace {

bool path_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::optional<std::string> canonical(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);
  return out;
}

std::string_view parent_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string_view last_component(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.ends_with('/')) out += '/';
  out += name;
  return out;
}

// Where a path entry or the requested path leads, or nothing when it cannot be resolved.
std::optional<std::string> resolve_requested(const std::string& path) {
  std::string resolved = path;
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    std::array<char, PATH_MAX> target{};
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
    resolved.assign(target.data(), static_cast<std::size_t>(length));
    // A relative link target is relative to the link's own directory.
    if (!resolved.starts_with('/')) {
      const std::string_view dir = parent_of(path);
      resolved = dir.empty() ? resolved : join(dir, resolved);
    }
  }
  if (path_exists(resolved)) {
    std::optional<std::string> real = canonical(resolved);
    if (!real) return std::nullopt;
    resolved = std::move(*real);
  }
  return rebuild_path(resolved);
}

// Adds the entry path's pattern, and the pattern of its canonical form when its parent exists.
Result<void> add_patterns(std::vector<access::Glob>& patterns, const std::string& path) {
  const std::string rebuilt = rebuild_path(path);
  std::vector<std::string> texts{rebuilt};
  const std::string_view parent = parent_of(rebuilt);
  if (!parent.empty() && path_exists(std::string(parent))) {
    if (std::optional<std::string> real = canonical(std::string(parent))) {
      texts.push_back(join(*real, last_component(rebuilt)));
    }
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
  const char* (*directory)();
};

const char* special(GUserDirectory which) { return g_get_user_special_dir(which); }

constexpr std::array<BaseDirectory, 15> kBaseDirectories{{
    {"$HOME", [] { return g_get_home_dir(); }},
    {"$TEMP", [] { return g_get_tmp_dir(); }},
    {"$CONFIG", [] { return g_get_user_config_dir(); }},
    {"$DATA", [] { return g_get_user_data_dir(); }},
    {"$LOCALDATA", [] { return g_get_user_data_dir(); }},
    {"$CACHE", [] { return g_get_user_cache_dir(); }},
    {"$RUNTIME", [] { return g_get_user_runtime_dir(); }},
    {"$DESKTOP", [] { return special(G_USER_DIRECTORY_DESKTOP); }},
    {"$DOCUMENT", [] { return special(G_USER_DIRECTORY_DOCUMENTS); }},
    {"$DOWNLOAD", [] { return special(G_USER_DIRECTORY_DOWNLOAD); }},
    {"$AUDIO", [] { return special(G_USER_DIRECTORY_MUSIC); }},
    {"$PICTURE", [] { return special(G_USER_DIRECTORY_PICTURES); }},
    {"$PUBLIC", [] { return special(G_USER_DIRECTORY_PUBLIC_SHARE); }},
    {"$TEMPLATE", [] { return special(G_USER_DIRECTORY_TEMPLATES); }},
    {"$VIDEO", [] { return special(G_USER_DIRECTORY_VIDEOS); }},
}};

}  // namespace

Result<AppCondition> AppCondition::from_json(const Json* value) {
  if (value == nullptr || value->is_null()) return AppCondition{};
  if (value->is_boolean()) {
    return AppCondition{value->get<bool>() ? Kind::Any : Kind::Never, {}};
  }
  if (value->is_string()) return AppCondition{Kind::Exactly, value->get<std::string>()};
  return Error{"`app` must be null, a boolean or a string, found " +
               std::string(value->type_name())};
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
  return false;
}

Result<OpenerEntry> OpenerEntry::from_json(const Json& value) {
  if (!value.is_object()) {
    return Error{"expected an opener scope entry (a map), found " + std::string(value.type_name())};
  }
  const auto app_member = value.find("app");
  Result<AppCondition> app =
      AppCondition::from_json(app_member == value.end() ? nullptr : &*app_member);
  if (!app) return app.error();

  OpenerEntry entry;
  entry.app = std::move(app).value();
  if (const auto url = value.find("url"); url != value.end()) {
    if (!url->is_string())
      return Error{"`url` must be a string, found " + std::string(url->type_name())};
    Result<access::Glob> glob = access::Glob::compile(url->get<std::string>());
    if (!glob) return glob.error();
    entry.kind = Kind::Url;
    entry.url = std::move(glob).value();
    return entry;
  }
  if (const auto path = value.find("path"); path != value.end()) {
    if (!path->is_string()) {
      return Error{"`path` must be a string, found " + std::string(path->type_name())};
    }
    Result<std::optional<std::string>> expanded = expand_base_directory(path->get<std::string>());
    if (!expanded) return expanded.error();
    entry.kind = Kind::Path;
    entry.path = std::move(expanded).value();
    return entry;
  }
  return Error{"an opener scope entry needs a `url` or a `path` member"};
}

Result<std::optional<std::string>> expand_base_directory(std::string_view path) {
  if (!path.starts_with('$')) return std::optional<std::string>(std::string(path));
  const std::size_t end = path.find('/');
  const std::string_view variable = path.substr(0, end);
  for (const BaseDirectory& base : kBaseDirectories) {
    if (base.variable != variable) continue;
    const char* directory = base.directory();
    if (directory == nullptr || *directory == '\0') return std::optional<std::string>();
    std::string expanded(directory);
    if (end != std::string_view::npos) expanded += path.substr(end);
    return std::optional<std::string>(std::move(expanded));
  }
  return Error{"unknown base directory variable " + std::string(variable)};
}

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
  return Error{url_not_allowed(url, application)};
}

Result<void> check_path(const OpenerScope& scope, std::string_view path,
                        std::optional<std::string_view> application,
                        bool require_literal_leading_dot) {
  std::vector<access::Glob> allowed, forbidden;
  for (const OpenerEntry* entry : scope.allow()) {
    if (entry->kind != OpenerEntry::Kind::Path || !entry->path) continue;
    if (Result<void> added = add_patterns(allowed, *entry->path); !added) return added;
  }
  for (const OpenerEntry* entry : scope.deny()) {
    if (entry->kind != OpenerEntry::Kind::Path || !entry->path) continue;
    if (Result<void> added = add_patterns(forbidden, *entry->path); !added) return added;
  }

  const Error refused{path_not_allowed(path, application)};
  if (path.find('\0') != std::string_view::npos) return refused;
  const std::optional<std::string> resolved = resolve_requested(std::string(path));
  if (!resolved) return refused;

  access::GlobOptions options = access::kPathGlob;
  options.require_literal_leading_dot = require_literal_leading_dot;
  auto any_matches = [&](const std::vector<access::Glob>& patterns) {
    for (const access::Glob& glob : patterns) {
      if (glob.matches(*resolved, options)) return true;
    }
    return false;
  };
  if (any_matches(forbidden) || !any_matches(allowed)) return refused;

  for (const OpenerEntry* entry : scope.allow()) {
    if (entry->kind == OpenerEntry::Kind::Path && entry->app.matches(application)) return {};
  }
  return refused;
}

std::string rebuild_path(std::string_view path) {
  const bool absolute = path.starts_with('/');
  std::string out = absolute ? "/" : "";
  bool first = true;
  std::size_t start = 0;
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
