// The remembered answers' file: what is written reads back the same, and a damaged or edited file
// never grants what the user did not allow.

#include "backend/permission_store.h"

#include <string>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

using K = PermissionKind;

TEST(PermissionStore, WrittenAnswersReadBackTheSame) {
  PermissionStore store;
  store.remember("https://app.example", K::Microphone, true);
  store.remember("https://app.example", K::Camera, false);
  store.remember("https://app.example", K::Camera, true);  // the later answer counts
  store.remember("http://[::1]:8080", K::Location, false);
  store.remember("https://app.example", K::Clipboard, true);
  ASSERT_TRUE(store.forget("https://app.example", K::Clipboard));
  EXPECT_FALSE(store.forget("https://app.example", K::Clipboard));
  EXPECT_FALSE(store.forget("https://nowhere.example", K::Screen));
  const PermissionStore read = PermissionStore::from_json(store.to_json());
  EXPECT_EQ(read, store);
  EXPECT_EQ(read.answer("https://app.example", K::Camera), true);
  EXPECT_EQ(read.answer("http://[::1]:8080", K::Location), false);
  EXPECT_EQ(read.answer("https://app.example", K::Clipboard), std::nullopt);
  EXPECT_EQ(read.answer("https://app.example", K::Screen), std::nullopt);
  // An origin whose last answer was taken back leaves no entry behind.
  PermissionStore emptied;
  emptied.remember("https://app.example", K::Screen, true);
  emptied.forget("https://app.example", K::Screen);
  EXPECT_EQ(emptied, PermissionStore{});
}

TEST(PermissionStore, ADamagedFileGivesNoAnswersAndBadEntriesAreLeftOut) {
  for (const char* text : {"", "{", "null", "[]", "\"allow\"", "{\"origins\": []}",
                           "{\"origins\": {\"https://a.example\": \"allow\"}}", "\xff\xfe{}"}) {
    EXPECT_EQ(PermissionStore::from_json(text), PermissionStore{}) << text;
  }
  const PermissionStore read = PermissionStore::from_json(R"({"version": 1, "origins": {
      "https://a.example": {"microphone": "allow", "camera": true, "location": "ALLOW",
                            "speakers": "allow", "screen": "deny", "clipboard": null},
      "": {"microphone": "allow"}}})");
  PermissionStore expected;
  expected.remember("https://a.example", K::Microphone, true);
  expected.remember("https://a.example", K::Screen, false);
  EXPECT_EQ(read, expected);
}

}  // namespace
}  // namespace lumex::backend
