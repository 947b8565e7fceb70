/*
 * Decides whether a page may use the microphone, camera, screen, location or clipboard, from the
 * answers held in a PermissionStore, and words the texts shown to the user. Each lookup first
 * reduces the address to an origin with origin_of(), which is the store's key, and turns away
 * pages that are not the application's own before reading an answer. decide_permission() sorts the
 * requested kinds into settled and open ones; remember_answer() writes the user's reply, which
 * later decisions, device listings and permission queries then read. No state is kept here: the
 * store and the application's address come in with each call.
 */
#include "backend/permission_policy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "access/origin.h"
#include "platform/translation.h"

namespace lumex::backend {

namespace {

// The names navigator.permissions.query takes for the kinds a prompt asks about.
constexpr std::array<std::pair<std::string_view, PermissionKind>, 5> kQueryNames = {{
    {"microphone", PermissionKind::Microphone},
    {"camera", PermissionKind::Camera},
    {"display-capture", PermissionKind::Screen},
    {"geolocation", PermissionKind::Location},
    {"clipboard-read", PermissionKind::Clipboard},
}};

bool has(std::span<const PermissionKind> kinds, PermissionKind kind) {
  return std::ranges::find(kinds, kind) != kinds.end();
}

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& parts) {
  // The last part is tested for first, so two parts give "a and b" with no comma; one part stands
  // alone and none gives an empty text.
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // TRANSLATORS: how the things a page asks for are listed: "a, b and c".
    if (i > 0) text += i + 1 == parts.size() ? platform::tr(" and ") : platform::tr(", ");
    text += parts[i];
  }
  return text;
}

// What the page would do: "use your microphone and camera", "share your screen", ...
std::string uses(std::span<const PermissionKind> kinds) {
  // Phrases follow the order of the tests here, not of `kinds`: Screen, Camera, Microphone gives
  // "use your microphone and camera and share your screen".
  std::vector<std::string> parts;
  const bool microphone = has(kinds, PermissionKind::Microphone);
  const bool camera = has(kinds, PermissionKind::Camera);
  if (microphone && camera) {
    // TRANSLATORS: what a page asks to do, completing "{origin} wants to ...".
    parts.emplace_back(platform::tr("use your microphone and camera"));
  } else if (microphone) {
    parts.emplace_back(platform::tr("use your microphone"));
  } else if (camera) {
    parts.emplace_back(platform::tr("use your camera"));
  }
  if (has(kinds, PermissionKind::Screen)) parts.emplace_back(platform::tr("share your screen"));
  if (has(kinds, PermissionKind::Location)) parts.emplace_back(platform::tr("know your location"));
  if (has(kinds, PermissionKind::Clipboard))
    parts.emplace_back(platform::tr("read your clipboard"));
  return joined(parts);
}

}  // namespace

std::optional<std::string> origin_of(std::string_view address) {
  const auto url = Url::parse(address);
  if (!url || !url->host() || url->host()->empty()) return std::nullopt;
  std::string host = *url->host();
  std::ranges::transform(host, host.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // An IPv6 address is bracketed in an origin, as in an address.
  if (host.find(':') != std::string::npos && !host.starts_with('[')) host = "[" + host + "]";
  std::string origin = url->scheme() + "://" + host;
  if (const auto port = url->port_or_none_if_default()) origin += ":" + std::to_string(*port);
  return origin;
}

bool is_own_page(std::string_view address, const std::optional<Url>& app_location) {
  return access::classify_origin(address, app_location).kind == access::Origin::Kind::Local;
}

PermissionDecision decide_permission(const PermissionStore& store, std::string_view page_url,
                                     std::span<const PermissionKind> kinds,
                                     const std::optional<Url>& app_location) {
  PermissionDecision decision;
  const auto origin = origin_of(page_url);
  // An early return hands back the decision as constructed, with an empty origin and nothing to
  // ask.
  if (!origin || kinds.empty() || !is_own_page(page_url, app_location)) return decision;
  decision.origin = *origin;
  std::vector<PermissionKind> allowed;
  std::vector<PermissionKind> refused;
  for (const PermissionKind kind : kinds) {
    const auto answer = store.answer(*origin, kind);
    // An empty optional means the user was never asked, which is distinct from a stored false. The
    // reference picks the list to extend, and a kind requested twice is entered once.
    auto& into = !answer ? decision.to_ask : *answer ? allowed : refused;
    if (!has(into, kind)) into.push_back(kind);
  }
  // One refused kind settles the whole request, so nothing is left to ask: with the microphone
  // refused and the camera unanswered, `to_ask` is emptied and `remembered` holds only the
  // microphone. `answer` keeps its initial value, as in the early return.
  if (!refused.empty()) {
    decision.to_ask.clear();
    decision.remembered = std::move(refused);
  } else if (decision.to_ask.empty()) {
    decision.answer = PermissionAnswer::Allow;
    decision.remembered = std::move(allowed);
  } else {
    // Kinds already allowed are left out of the question: microphone allowed and camera unanswered
    // asks for the camera alone.
    decision.answer = PermissionAnswer::Ask;
  }
  return decision;
}

// `origin` goes to the store as given, so it must be in the form origin_of() returns, as
// `PermissionDecision::origin` is; otherwise later lookups miss the answer.
void remember_answer(PermissionStore& store, std::string_view origin,
                     std::span<const PermissionKind> kinds, bool allowed) {
  for (const PermissionKind kind : kinds) store.remember(origin, kind, allowed);
}

bool may_list_devices(const PermissionStore& store, std::string_view page_url,
                      const std::optional<Url>& app_location) {
  const auto origin = origin_of(page_url);
  if (!origin || !is_own_page(page_url, app_location)) return false;
  // Comparing the optional with true fails for both a refusal and a missing answer; one allowed
  // device kind is enough.
  return store.answer(*origin, PermissionKind::Microphone) == true ||
         store.answer(*origin, PermissionKind::Camera) == true;
}

std::optional<PermissionState> permission_query_state(const PermissionStore& store,
                                                      std::string_view origin,
                                                      std::string_view name,
                                                      const std::optional<Url>& app_location) {
  const auto key = origin_of(origin);
  // Tested before the name, so a foreign origin gets Denied even for a name that would otherwise
  // give no state.
  if (!key || !is_own_page(origin, app_location)) return PermissionState::Denied;
  // The application's own pages may always notify (backend/notification_policy.h).
  if (name == "notifications" || name == "push") return PermissionState::Granted;
  for (const auto& [query_name, kind] : kQueryNames) {
    if (query_name != name) continue;
    const auto answer = store.answer(*key, kind);
    if (!answer) return PermissionState::Prompt;
    return *answer ? PermissionState::Granted : PermissionState::Denied;
  }
  return std::nullopt;
}

std::string permission_prompt_text(std::string_view origin, std::span<const PermissionKind> kinds) {
  // TRANSLATORS: {origin} is a site, such as https://example.com; {uses} lists what it asks for.
  return platform::fill(platform::tr("{origin} wants to {uses}."),
                        {{"origin", origin}, {"uses", uses(kinds)}});
}

std::string permission_remembered_text(std::string_view origin,
                                       std::span<const PermissionKind> kinds, bool allowed) {
  return platform::fill(allowed ? platform::tr("{origin} may {uses}, as you answered before.")
                                : platform::tr("{origin} may not {uses}, as you answered before."),
                        {{"origin", origin}, {"uses", uses(kinds)}});
}

}  // namespace lumex::backend
