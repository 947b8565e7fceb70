// The file-system side of open_path: where the requested path leads and the canonical forms of
// the scope's entry folders, gathered before the decision in check_path().
#include "opening/opener_scope.h"
#include "platform/files.h"

namespace lumex::opening {

namespace {

std::optional<std::string> canonical(const std::string& path) {
  return platform::real_path(path).path;
}

// Where a path entry or the requested path leads, or nothing when it cannot be resolved.
std::optional<std::string> resolve_requested(const std::string& path) {
  std::string resolved = path;
  if (std::optional<std::string> target = platform::link_target(path)) {
    if (target->empty()) return std::nullopt;
    resolved = std::move(*target);
    // A relative link target is relative to the link's own directory.
    if (!resolved.starts_with('/')) {
      const std::string_view dir = parent_of(path);
      resolved = dir.empty() ? resolved : join(dir, resolved);
    }
  }
  if (platform::path_exists(resolved)) {
    std::optional<std::string> real = canonical(resolved);
    if (!real) return std::nullopt;
    resolved = std::move(*real);
  }
  return rebuild_path(resolved);
}

void add_real_parent(ResolvedPaths& out, const std::string& entry_path) {
  const std::string rebuilt = rebuild_path(entry_path);
  const std::string_view parent = parent_of(rebuilt);
  if (parent.empty() || out.real_parents.contains(parent)) return;
  const std::string folder(parent);
  if (!platform::path_exists(folder)) return;
  if (std::optional<std::string> real = canonical(folder)) out.real_parents.emplace(folder, *real);
}

}  // namespace

ResolvedPaths resolve_paths(const OpenerScope& scope, std::string_view path) {
  ResolvedPaths out;
  for (const auto* entries : {&scope.allow(), &scope.deny()}) {
    for (const OpenerEntry* entry : *entries) {
      if (entry->kind == OpenerEntry::Kind::Path && entry->path) add_real_parent(out, *entry->path);
    }
  }
  if (path.find('\0') == std::string_view::npos) {
    out.requested = resolve_requested(std::string(path));
  }
  return out;
}

}  // namespace lumex::opening
