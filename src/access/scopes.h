#pragma once
// Scope stores (allow and deny lists of JSON scope values) and the cache of their typed
// conversions. The requests themselves are AccessState::global_scope and
// AccessState::command_scope, which read the stores under the state's lock.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace lumex::access {

// Prefix of the error a call gets when a stored scope value does not convert to its entry type.
inline constexpr std::string_view kScopeErrorPrefix = "error deserializing scope: ";

// Stored scope: the raw values, as the grant gave them.
struct ScopeLists {
  std::vector<Json> allow;
  std::vector<Json> deny;

  friend bool operator==(const ScopeLists&, const ScopeLists&) = default;
};

using ScopeStore = std::map<std::uint64_t, ScopeLists>;                   // by scope id
using GlobalScopeStore = std::map<std::string, ScopeLists, std::less<>>;  // by family key

// A converted scope: typed entries, allow list first, each list in stored order.
template <class Entry>
struct ScopeList {
  std::vector<Entry> allow;
  std::vector<Entry> deny;
};

// Converted scopes are immutable and shared between calls without copying.
template <class Entry>
using ScopeHandle = std::shared_ptr<const ScopeList<Entry>>;

template <class F, class Entry>
concept ScopeConverter = std::is_invocable_r_v < Result<Entry>,
        F,
const Json& > ;

// Converts every stored value; the first failure becomes "error deserializing scope: <message>".
template <class Entry, ScopeConverter<Entry> F>
Result<ScopeList<Entry>> convert_scope(const ScopeLists& stored, F&& convert) {
  ScopeList<Entry> out;
  out.allow.reserve(stored.allow.size());
  out.deny.reserve(stored.deny.size());
  for (auto [from, to] :
       {std::pair{&stored.allow, &out.allow}, std::pair{&stored.deny, &out.deny}}) {
    for (const Json& value : *from) {
      Result<Entry> entry = std::invoke(convert, value);
      if (!entry) return Error{std::string(kScopeErrorPrefix) + entry.error().message};
      to->push_back(std::move(entry).value());
    }
  }
  return out;
}

// The shared empty scope of an entry type.
template <class Entry>
const ScopeHandle<Entry>& empty_scope() {
  static const ScopeHandle<Entry> empty = std::make_shared<const ScopeList<Entry>>();
  return empty;
}

// Converted scopes kept per (family, entry type) and per (scope id, entry type) for the life of
// the access-control state; an entry type stands for its one conversion. A conversion runs at most
// once per key unless it fails; failures are not kept, so every request of a value that does not
// convert fails alike.
class ScopeCache {
 public:
  using Erased = std::shared_ptr<const void>;
  using Build = std::function<Result<Erased>()>;

  Result<Erased> global(std::string_view family, std::type_index type, const Build& build);
  Result<Erased> command(std::uint64_t scope_id, std::type_index type, const Build& build);

 private:
  // Held across a conversion so that concurrent first requests convert once.
  std::mutex mutex_;
  std::map<std::type_index, std::map<std::string, Erased, std::less<>>> global_;
  std::map<std::type_index, std::map<std::uint64_t, Erased>> command_;
};

}  // namespace lumex::access
