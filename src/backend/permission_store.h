#pragma once
// The user's answers to the permission prompts, remembered per origin and kind. Kept in a small
// JSON file in the application's data folder, so an answer holds across starts until the user
// takes it back.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lumex::backend {

// What a page may ask the user for. Notifications are not among them: the application's own
// pages may always notify and no one else may, so nothing about them is asked or remembered.
enum class PermissionKind { Microphone, Camera, Screen, Location, Clipboard };

// The kind's name in the file ("microphone", "camera", "screen", "location", "clipboard").
std::string_view permission_kind_name(PermissionKind kind);
std::optional<PermissionKind> permission_kind_named(std::string_view name);

class PermissionStore {
 public:
  // The answers in a file's text. A damaged file gives no answers, and an entry that cannot be
  // read (an unknown kind, an answer other than "allow" or "deny") is left out: the prompt then
  // asks again, which is the safe way to be wrong.
  static PermissionStore from_json(std::string_view text);
  std::string to_json() const;

  // The remembered answer (true: allowed), if the user gave one.
  std::optional<bool> answer(std::string_view origin, PermissionKind kind) const;
  void remember(std::string_view origin, PermissionKind kind, bool allowed);
  // Takes an answer back: the next request asks again. False when there was none.
  bool forget(std::string_view origin, PermissionKind kind);

  friend bool operator==(const PermissionStore&, const PermissionStore&) = default;

 private:
  std::map<std::string, std::map<PermissionKind, bool>, std::less<>> answers_;
};

}  // namespace lumex::backend
