#include "access/scopes.h"

namespace lumex::access {

Result<ScopeCache::Erased> ScopeCache::global(std::string_view family, std::type_index type,
                                              const Build& build) {
  std::lock_guard guard(mutex_);
  auto& by_family = global_[type];
  if (auto it = by_family.find(family); it != by_family.end()) return it->second;
  Result<Erased> built = build();
  if (built) by_family.emplace(std::string(family), *built);
  return built;
}

Result<ScopeCache::Erased> ScopeCache::command(std::uint64_t scope_id, std::type_index type,
                                               const Build& build) {
  std::lock_guard guard(mutex_);
  auto& by_id = command_[type];
  if (auto it = by_id.find(scope_id); it != by_id.end()) return it->second;
  Result<Erased> built = build();
  if (built) by_id.emplace(scope_id, *built);
  return built;
}

}  // namespace lumex::access
