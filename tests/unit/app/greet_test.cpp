/*
 * Sends greet calls through handle_app_command and compares the reply with the expected text. A
 * helper builds the call, catches the answer in an Outcome and settles the answer itself when the
 * command is declined.
 */
#include "app/greet.h"

#include <gtest/gtest.h>

#include <optional>

namespace lumex {
namespace {

struct Outcome {
  bool handled = false;
  std::optional<bridge::Reply> reply;
};

Outcome call(std::string command, bridge::Payload payload) {
  // Declared before the call, so it outlives the answer, whose callback writes into it by
  // reference.
  Outcome out;
  bridge::CommandCall c{command,
                        command,
                        std::move(payload),
                        {},
                        {},
                        nullptr,
                        bridge::Answer([&](std::optional<bridge::Reply> r) { out.reply = r; }),
                        nullptr};
  out.handled = handle_app_command(c);
  if (!out.handled) {
    EXPECT_TRUE(c.answer.pending()) << "a declined call must keep its answer";
    // A declined call leaves its answer to the caller, so the helper has to dispose of it here.
    std::move(c.answer).drop();
    // Clears anything the callback stored during the drop, so a declined call ends without a
    // reply.
    out.reply.reset();
  }
  return out;
}

constexpr std::string_view kFrame = "invalid args `name` for command `greet`: ";

TEST(Greet, RepliesAndArgumentErrors) {
  struct Case {
    const char* payload;
    bool is_error;
    std::string text;
  };
  // The key must be exactly "name", and other keys are ignored. An empty name is still a name and
  // gives "Hello, !". Payloads that are not maps, such as [] or "str", get the same missing-key
  // error as {}, while a null value counts as present but of the wrong type.
  const std::vector<Case> cases = {
      {R"({"name":"World"})", false, "Hello, World! You've been greeted from Linux!"},
      {R"({"name":""})", false, "Hello, ! You've been greeted from Linux!"},
      {R"({"name":"a\"b\\c\nd \u00e9\u4e16 "})", false,
       "Hello, a\"b\\c\nd \u00e9\u4e16 ! You've been greeted from Linux!"},
      {R"({"name":"W","extra":1,"Name":"X"})", false, "Hello, W! You've been greeted from Linux!"},
      {R"({"name":5})", true,
       std::string(kFrame) + "invalid type: integer `5`, expected a borrowed string"},
      {R"({"name":null})", true,
       std::string(kFrame) + "invalid type: null, expected a borrowed string"},
      {R"({"name":1.25})", true,
       std::string(kFrame) + "invalid type: floating point `1.25`, expected a borrowed string"},
      {R"({"name":{}})", true,
       std::string(kFrame) + "invalid type: map, expected a borrowed string"},
      {R"({})", true, std::string(kFrame) + "command greet missing required key name"},
      {R"({"Name":"W"})", true, std::string(kFrame) + "command greet missing required key name"},
      {R"([])", true, std::string(kFrame) + "command greet missing required key name"},
      {R"("str")", true, std::string(kFrame) + "command greet missing required key name"},
  };
  for (const Case& c : cases) {
    Outcome out = call("greet", Json::parse(c.payload));
    ASSERT_TRUE(out.handled) << c.payload;
    ASSERT_TRUE(out.reply.has_value()) << c.payload;
    EXPECT_EQ(out.reply->is_error, c.is_error) << c.payload;
    EXPECT_EQ(std::get<Json>(out.reply->value), c.text) << c.payload;
  }
  // A bytes payload has no keys to look up and gets a message of its own.
  Outcome bytes = call("greet", bridge::Bytes{1, 2});
  ASSERT_TRUE(bytes.reply.has_value());
  EXPECT_EQ(
      std::get<Json>(bytes.reply->value),
      std::string(kFrame) +
          "command greet expected a value for key name but the IPC call used a bytes payload");
}

TEST(Greet, OtherNamesAreDeclined) {
  // Names compare exactly: other letter case, surrounding blanks, a trailing newline or a mere
  // prefix are declined.
  for (const char* name : {"Greet", "GREET", "greet ", " greet", "greet\n", "gree", "foo", ""}) {
    EXPECT_FALSE(call(name, Json{{"name", "W"}}).handled) << '"' << name << '"';
  }
}

}  // namespace
}  // namespace lumex
