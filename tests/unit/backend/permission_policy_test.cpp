// Who is asked about the microphone, camera, screen, location and clipboard, what is remembered,
// and what navigator.permissions.query reads.

#include "backend/permission_policy.h"

#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

using K = PermissionKind;
using A = PermissionAnswer;
using S = PermissionState;

// The application's address, its origin and one of its pages. The store is keyed by the origin,
// which has no trailing slash, while requests arrive with the full page address and must be
// reduced to it.
const std::optional<Url> kApp = Url::parse("https://app.example/").value();
constexpr const char* kOrigin = "https://app.example";
constexpr const char* kPage = "https://app.example/calls?room=1";

TEST(PermissionOrigin, IsSchemeHostAndAPortOtherThanTheDefault) {
  const struct {
    const char* address;
    std::optional<std::string> origin;
  } rows[] = {
      {"https://app.example/a/b?c#d", "https://app.example"},
      {"https://APP.Example:443/", "https://app.example"},
      {"http://127.0.0.1:47801/x", "http://127.0.0.1:47801"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"appres://localhost/index.html", "appres://localhost"},
      {"about:blank", std::nullopt},
      {"data:text/html,hi", std::nullopt},
      {"file:///home/u/a.html", std::nullopt},
      {"not an address", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(origin_of(row.address), row.origin) << row.address;
}

TEST(PermissionRequest, ForeignAndOpaquePagesAreRefusedWithoutAsking) {
  PermissionStore store;
  // Even an answer stored for a foreign origin (a file edited by hand) grants nothing.
  store.remember("https://evil.example", K::Microphone, true);
  const std::vector<K> microphone = {K::Microphone};
  // Each address misses the application's origin in its own way: another host, a host that merely
  // begins with the application's, another scheme, another port, or no origin at all.
  for (const char* page :
       {"https://evil.example/", "https://app.example.evil.example/", "http://app.example/",
        "https://app.example:8443/", "about:blank", "data:text/html,x", ""}) {
    const PermissionDecision decision = decide_permission(store, page, microphone, kApp);
    EXPECT_EQ(decision.answer, A::Deny) << page;
    EXPECT_TRUE(decision.to_ask.empty()) << page;
  }
  // Even the application's own page is refused when it names no kind, instead of being allowed
  // because nothing stands against it.
  EXPECT_EQ(decide_permission(store, kPage, {}, kApp).answer, A::Deny);
}

TEST(PermissionRequest, OwnPagesAreAskedOnlyAboutWhatTheUserHasNotAnswered) {
  PermissionStore store;
  store.remember(kOrigin, K::Microphone, true);
  store.remember(kOrigin, K::Location, false);
  // `remembered`: what the notice of a settled request names (and Forget takes back).
  const struct {
    std::vector<K> kinds;
    A answer;
    std::vector<K> to_ask;
    std::vector<K> remembered;
  } rows[] = {
      {{K::Microphone}, A::Allow, {}, {K::Microphone}},
      {{K::Camera}, A::Ask, {K::Camera}, {}},
      {{K::Microphone, K::Camera}, A::Ask, {K::Camera}, {}},
      {{K::Camera, K::Camera}, A::Ask, {K::Camera}, {}},
      {{K::Location}, A::Deny, {}, {K::Location}},
      // One refused kind refuses the whole request (the engine grants a request whole or not),
      // and only the refused kind is named.
      {{K::Microphone, K::Location}, A::Deny, {}, {K::Location}},
      {{K::Camera, K::Location}, A::Deny, {}, {K::Location}},
      {{K::Screen, K::Microphone}, A::Ask, {K::Screen}, {}},
      {{K::Clipboard}, A::Ask, {K::Clipboard}, {}},
  };
  for (const auto& row : rows) {
    const PermissionDecision decision = decide_permission(store, kPage, row.kinds, kApp);
    // The label is the row's first kind, so a row here needs at least one.
    EXPECT_EQ(decision.answer, row.answer) << permission_kind_name(row.kinds[0]);
    EXPECT_EQ(decision.to_ask, row.to_ask) << permission_kind_name(row.kinds[0]);
    EXPECT_EQ(decision.remembered, row.remembered) << permission_kind_name(row.kinds[0]);
    EXPECT_EQ(decision.origin, kOrigin);
  }
}

// The steps share one store and build on each other, so their order matters.
TEST(PermissionRequest, AnAnswerCoversOnlyTheKindsAskedAndTheOriginThatAsked) {
  PermissionStore store;
  const std::vector<K> microphone = {K::Microphone};
  remember_answer(store, kOrigin, microphone, true);
  EXPECT_EQ(decide_permission(store, kPage, microphone, kApp).answer, A::Allow);
  const std::vector<K> camera = {K::Camera};
  EXPECT_EQ(decide_permission(store, kPage, camera, kApp).answer, A::Ask);
  // The application's location is switched as well. Otherwise the page would be denied as foreign,
  // and the test would not show that the stored answer belongs to one origin.
  const std::optional<Url> other = Url::parse("https://other.example/").value();
  EXPECT_EQ(decide_permission(store, "https://other.example/", microphone, other).answer, A::Ask);
  remember_answer(store, kOrigin, camera, false);
  EXPECT_EQ(decide_permission(store, kPage, camera, kApp).answer, A::Deny);
  // Refusing the camera leaves the microphone's stored yes in place.
  EXPECT_EQ(store.answer(kOrigin, K::Microphone), true);
  // Forgetting is not refusing: with the answer gone, the next request asks again.
  ASSERT_TRUE(store.forget(kOrigin, K::Camera));
  EXPECT_EQ(decide_permission(store, kPage, camera, kApp).answer, A::Ask);
}

// A yes to location does not count, nor does a no to the microphone. One allowed capture device is
// enough, even with the other refused, but a stored yes for a foreign origin is not.
TEST(PermissionRequest, DeviceNamesOnlyAfterTheUserAllowedACaptureDevice) {
  PermissionStore store;
  EXPECT_FALSE(may_list_devices(store, kPage, kApp));
  store.remember(kOrigin, K::Location, true);
  store.remember(kOrigin, K::Microphone, false);
  EXPECT_FALSE(may_list_devices(store, kPage, kApp));
  store.remember(kOrigin, K::Camera, true);
  EXPECT_TRUE(may_list_devices(store, kPage, kApp));
  store.remember("https://evil.example", K::Camera, true);
  EXPECT_FALSE(may_list_devices(store, "https://evil.example/", kApp));
}

TEST(PermissionQuery, ReadsWhatTheNextRequestGetsAndNeverGrantedForAForeignOrigin) {
  PermissionStore store;
  store.remember(kOrigin, K::Microphone, true);
  store.remember(kOrigin, K::Camera, false);
  store.remember("https://evil.example", K::Microphone, true);
  // No state means the query is left to the engine. The origin is decided before the name:
  // screen-wake-lock has no state for the application but is denied for a foreign origin.
  // Notifications and push are granted to the application without any stored answer, while
  // unanswered kinds such as geolocation read as a prompt.
  const struct {
    const char* origin;
    const char* name;
    std::optional<S> state;
  } rows[] = {
      {kOrigin, "microphone", S::Granted},
      {kOrigin, "camera", S::Denied},
      {kOrigin, "geolocation", S::Prompt},
      {kOrigin, "display-capture", S::Prompt},
      {kOrigin, "clipboard-read", S::Prompt},
      {kOrigin, "notifications", S::Granted},
      {kOrigin, "push", S::Granted},
      {kOrigin, "screen-wake-lock", std::nullopt},  // the engine's own answer
      {"https://evil.example", "microphone", S::Denied},
      {"https://evil.example", "notifications", S::Denied},
      {"https://evil.example", "geolocation", S::Denied},
      {"https://evil.example", "screen-wake-lock", S::Denied},
      {"http://app.example", "notifications", S::Denied},
      {"null", "microphone", S::Denied},
      {"", "notifications", S::Denied},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(permission_query_state(store, row.origin, row.name, kApp), row.state)
        << row.origin << " " << row.name;
  }
}

TEST(PermissionTexts, NameTheOriginAndEveryKindAsked) {
  // The wording does not follow the order asked: camera then microphone reads "microphone and
  // camera". Those two share the verb "use", while the screen brings its own, giving "use your
  // microphone and share your screen".
  const struct {
    std::vector<K> kinds;
    const char* prompt;
  } rows[] = {
      {{K::Microphone}, "https://app.example wants to use your microphone."},
      {{K::Camera}, "https://app.example wants to use your camera."},
      {{K::Camera, K::Microphone}, "https://app.example wants to use your microphone and camera."},
      {{K::Screen}, "https://app.example wants to share your screen."},
      {{K::Screen, K::Microphone},
       "https://app.example wants to use your microphone and share your screen."},
      {{K::Location}, "https://app.example wants to know your location."},
      {{K::Clipboard}, "https://app.example wants to read your clipboard."},
  };
  for (const auto& row : rows) EXPECT_EQ(permission_prompt_text(kOrigin, row.kinds), row.prompt);
  const std::vector<K> microphone = {K::Microphone};
  EXPECT_EQ(permission_remembered_text(kOrigin, microphone, true),
            "https://app.example may use your microphone, as you answered before.");
  EXPECT_EQ(permission_remembered_text(kOrigin, microphone, false),
            "https://app.example may not use your microphone, as you answered before.");
}

}  // namespace
}  // namespace lumex::backend
