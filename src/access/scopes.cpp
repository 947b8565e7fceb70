#include "access/scopes.h"

namespace lumex::access {

namespace {

// The cached value under `key`, or the built one, kept when the build succeeds. The caller holds
// the cache's lock.
template <class Map, class Key>
Result<ScopeCache::Erased> cached(Map& map, const Key& key, const ScopeCache::Build& build) {
  if (auto it = map.find(key); it != map.end()) return it->second;
  Result<ScopeCache::Erased> built = build();
  if (built) map.emplace(typename Map::key_type(key), *built);
  return built;
}

}  // namespace

Result<ScopeCache::Erased> ScopeCache::global(std::string_view family, std::type_index type,
                                              const Build& build) {
  std::lock_guard guard(mutex_);
  return cached(global_[type], family, build);
}

Result<ScopeCache::Erased> ScopeCache::command(std::uint64_t scope_id, std::type_index type,
                                               const Build& build) {
  std::lock_guard guard(mutex_);
  return cached(command_[type], scope_id, build);
}

}  // namespace lumex::access
