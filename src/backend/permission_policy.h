#pragma once
// Who may use the microphone, camera, screen, location and clipboard. Only the application's own
// pages are asked about: the user answers once per origin and kind, and the answer is kept. Any
// other origin (a site the window went to, a frame of another origin) is refused without a
// prompt, as a browser refuses what the user never allowed.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backend/permission_store.h"
#include "base/url.h"
#include "platform/translation.h"

namespace lumex::backend {

// The origin of an address: "scheme://host[:port]" in lower case, the scheme's default port left
// out, an IPv6 host in brackets. Nothing for an address with no host (about:blank, data:, ...),
// which has an opaque origin that nothing is ever granted to.
std::optional<std::string> origin_of(std::string_view address);

// Whether the address is one of the application's own pages (the origin classification's Local).
bool is_own_page(std::string_view address, const std::optional<Url>& app_location);

enum class PermissionAnswer { Allow, Deny, Ask };

struct PermissionDecision {
  PermissionAnswer answer = PermissionAnswer::Deny;
  std::string origin;                  // the page's origin (empty when it has none)
  std::vector<PermissionKind> to_ask;  // Ask: the kinds the user has not answered yet
  // Allow or Deny of an own page: the kinds whose remembered answers decided it (for Deny, those
  // refused), which the notice names and Forget takes back.
  std::vector<PermissionKind> remembered;
};

// What a request of the page at `page_url` for `kinds` gets: refused for a foreign or opaque
// origin, for an empty request, or when the user refused any of the kinds before; allowed when
// the user allowed them all before; otherwise the user is asked about the rest.
PermissionDecision decide_permission(const PermissionStore& store, std::string_view page_url,
                                     std::span<const PermissionKind> kinds,
                                     const std::optional<Url>& app_location);

// Remembers the user's answer to a prompt for `kinds`. The other kinds of the origin keep theirs.
void remember_answer(PermissionStore& store, std::string_view origin,
                     std::span<const PermissionKind> kinds, bool allowed);

// Whether the page may learn the names of the capture devices: only an own page that the user
// let use the microphone or the camera.
bool may_list_devices(const PermissionStore& store, std::string_view page_url,
                      const std::optional<Url>& app_location);

enum class PermissionState { Granted, Denied, Prompt };

// What navigator.permissions.query answers `origin` for the permission `name`: what its next
// request would get. A foreign origin reads "denied" for every name, never "granted";
// notifications are granted to the application's own origin. Nothing for a name this policy does
// not decide for an own page (the engine answers those).
std::optional<PermissionState> permission_query_state(const PermissionStore& store,
                                                      std::string_view origin,
                                                      std::string_view name,
                                                      const std::optional<Url>& app_location);

// The most requests one window holds for the user's answer; any more while the question is open
// are refused at once. (The engine itself passes on one capture request of a page at a time.)
inline constexpr std::size_t kMaxWaitingPermissionRequests = 32;

// The prompt's buttons (an underscore marks the Alt key; Alt+F is the File menu's), and the
// notice's.
inline constexpr std::string_view kPermissionAllowLabel = N_("_Allow");
inline constexpr std::string_view kPermissionDenyLabel = N_("_Deny");
inline constexpr std::string_view kPermissionForgetLabel = N_("Fo_rget");
inline constexpr std::string_view kPermissionForgetTip = N_("Ask again the next time");
inline constexpr std::string_view kPermissionCloseAccessibleName = N_("Close the notice");

// The prompt's question: "<origin> wants to use your microphone and camera."
std::string permission_prompt_text(std::string_view origin, std::span<const PermissionKind> kinds);

// The notice shown when a remembered answer settled a request, with the way to take it back.
std::string permission_remembered_text(std::string_view origin,
                                       std::span<const PermissionKind> kinds, bool allowed);

}  // namespace lumex::backend
