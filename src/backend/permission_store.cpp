/*
 * Turns the remembered permission answers into JSON text and back, and looks them up and changes
 * them in between. The answers sit in a map from origin to a map from kind to a bool, and one name
 * table serves both directions of the text. Reading adds answers through remember(), so an origin
 * enters the map only with its first valid answer.
 */
#include "backend/permission_store.h"

#include <array>
#include <utility>

#include "base/json.h"

namespace lumex::backend {

namespace {

// A kind missing here would be written under an empty name, which permission_kind_named() does not
// find, so its answer would be lost on the next read.
constexpr std::array<std::pair<PermissionKind, std::string_view>, 5> kKindNames = {{
    {PermissionKind::Microphone, "microphone"},
    {PermissionKind::Camera, "camera"},
    {PermissionKind::Screen, "screen"},
    {PermissionKind::Location, "location"},
    {PermissionKind::Clipboard, "clipboard"},
}};

constexpr std::string_view kAllow = "allow";
constexpr std::string_view kDeny = "deny";

}  // namespace

std::string_view permission_kind_name(PermissionKind kind) {
  for (const auto& [known, name] : kKindNames) {
    if (known == kind) return name;
  }
  return {};
}

std::optional<PermissionKind> permission_kind_named(std::string_view name) {
  for (const auto& [kind, known] : kKindNames) {
    if (known == name) return kind;
  }
  return std::nullopt;
}

PermissionStore PermissionStore::from_json(std::string_view text) {
  PermissionStore store;
  // With exceptions off, broken text parses to a discarded value, which is not an object and so
  // leaves the store empty.
  const Json root = Json::parse(text, nullptr, false);
  if (!root.is_object()) return store;
  const auto origins = root.find("origins");
  if (origins == root.end() || !origins->is_object()) return store;
  for (const auto& [origin, kinds] : origins->items()) {
    if (origin.empty() || !kinds.is_object()) continue;
    for (const auto& [name, answer] : kinds.items()) {
      const auto kind = permission_kind_named(name);
      if (!kind || !answer.is_string()) continue;
      const auto& value = answer.get_ref<const std::string&>();
      if (value == kAllow || value == kDeny) store.remember(origin, *kind, value == kAllow);
    }
  }
  return store;
}

std::string PermissionStore::to_json() const {
  Json origins = Json::object();
  for (const auto& [origin, kinds] : answers_) {
    Json entry = Json::object();
    for (const auto& [kind, allowed] : kinds) {
      entry[std::string(permission_kind_name(kind))] = allowed ? kAllow : kDeny;
    }
    origins[origin] = std::move(entry);
  }
  // The replace handler puts U+FFFD in place of invalid UTF-8 in an origin; the default one would
  // throw here.
  return Json{{"version", 1}, {"origins", std::move(origins)}}.dump(
             2, ' ', false, Json::error_handler_t::replace) +
         "\n";
}

std::optional<bool> PermissionStore::answer(std::string_view origin, PermissionKind kind) const {
  const auto entry = answers_.find(origin);
  if (entry == answers_.end()) return std::nullopt;
  const auto found = entry->second.find(kind);
  if (found == entry->second.end()) return std::nullopt;
  return found->second;
}

void PermissionStore::remember(std::string_view origin, PermissionKind kind, bool allowed) {
  auto entry = answers_.find(origin);
  if (entry == answers_.end()) entry = answers_.try_emplace(std::string(origin)).first;
  entry->second[kind] = allowed;
}

bool PermissionStore::forget(std::string_view origin, PermissionKind kind) {
  const auto entry = answers_.find(origin);
  if (entry == answers_.end() || entry->second.erase(kind) == 0) return false;
  // No origin stays behind with an empty map: to_json() would write it as an empty object, and two
  // stores with the same answers would compare unequal.
  if (entry->second.empty()) answers_.erase(entry);
  return true;
}

}  // namespace lumex::backend
