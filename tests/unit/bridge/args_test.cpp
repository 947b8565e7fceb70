/*
 * Checks how command arguments are read from a call's payload and the exact error texts a page
 * gets when they do not fit. The free readers turn one JSON value into a type or a failure detail;
 * Args finds a member by key, passes it to such a reader and frames the detail with the key and
 * the command name. A payload is either JSON or raw bytes, and the two fail differently. Binary
 * values inside JSON must behave as lists of numbers except for the byte reader.
 */
#include "bridge/args.h"

#include <gtest/gtest.h>

#include "bridge/errors.h"

namespace lumex::bridge {
namespace {

// One value read as each type: the detail of the failure, or "" when it reads.
TEST(Args, InvalidTypeAndValueDetails) {
  // Columns are positional, one per reader, in the order string, u32, boolean, f64.
  struct Case {
    const char* json;
    std::string as_string, as_u32, as_bool, as_f64;
  };
  // A wrong kind of value is an "invalid type", but an integer outside the range is an "invalid
  // value": 4294967296 is 2^32, one too many for u32. How a number is written decides its kind, so
  // 1e3 is a floating point value and no u32. 18446744073709551616 is 2^64, which fits no 64-bit
  // integer, so the parser makes it floating point. Integers and floating point values alike read
  // as f64.
  const std::vector<Case> cases = {
      {"null", "invalid type: null, expected a string", "invalid type: null, expected u32",
       "invalid type: null, expected a boolean", "invalid type: null, expected f64"},
      {"true", "invalid type: boolean `true`, expected a string",
       "invalid type: boolean `true`, expected u32", "",
       "invalid type: boolean `true`, expected f64"},
      {"5", "invalid type: integer `5`, expected a string", "",
       "invalid type: integer `5`, expected a boolean", ""},
      {"-7", "invalid type: integer `-7`, expected a string",
       "invalid value: integer `-7`, expected u32",
       "invalid type: integer `-7`, expected a boolean", ""},
      {"4294967296", "invalid type: integer `4294967296`, expected a string",
       "invalid value: integer `4294967296`, expected u32",
       "invalid type: integer `4294967296`, expected a boolean", ""},
      {"18446744073709551615", "invalid type: integer `18446744073709551615`, expected a string",
       "invalid value: integer `18446744073709551615`, expected u32",
       "invalid type: integer `18446744073709551615`, expected a boolean", ""},
      {"1.5", "invalid type: floating point `1.5`, expected a string",
       "invalid type: floating point `1.5`, expected u32",
       "invalid type: floating point `1.5`, expected a boolean", ""},
      {"0.1", "invalid type: floating point `0.1`, expected a string",
       "invalid type: floating point `0.1`, expected u32",
       "invalid type: floating point `0.1`, expected a boolean", ""},
      {"1e3", "invalid type: floating point `1000`, expected a string",
       "invalid type: floating point `1000`, expected u32",
       "invalid type: floating point `1000`, expected a boolean", ""},
      {"18446744073709551616",
       "invalid type: floating point `18446744073709551616`, expected a string",
       "invalid type: floating point `18446744073709551616`, expected u32",
       "invalid type: floating point `18446744073709551616`, expected a boolean", ""},
      {R"("x\"y")", "", R"(invalid type: string "x\"y", expected u32)",
       R"(invalid type: string "x\"y", expected a boolean)",
       R"(invalid type: string "x\"y", expected f64)"},
      {"[1]", "invalid type: sequence, expected a string", "invalid type: sequence, expected u32",
       "invalid type: sequence, expected a boolean", "invalid type: sequence, expected f64"},
      {"{}", "invalid type: map, expected a string", "invalid type: map, expected u32",
       "invalid type: map, expected a boolean", "invalid type: map, expected f64"},
  };
  // Generic because each reader returns a result of a different type; only ok() and the message
  // are used.
  auto detail = [](const auto& result) {
    return result.ok() ? std::string() : result.error().message;
  };
  for (const Case& c : cases) {
    const Json v = Json::parse(c.json);
    EXPECT_EQ(detail(to_string(v)), c.as_string) << c.json;
    EXPECT_EQ(detail(to_u32(v)), c.as_u32) << c.json;
    EXPECT_EQ(detail(to_bool(v)), c.as_bool) << c.json;
    EXPECT_EQ(detail(to_f64(v)), c.as_f64) << c.json;
  }
  // The largest u32, 2^32 - 1, is still accepted.
  EXPECT_EQ(to_u32(Json::parse("4294967295")).value(), 4294967295u);
  EXPECT_EQ(detail(to_u64(Json::parse("-1"))), "invalid value: integer `-1`, expected u64");
  // A list reader reports the first element that does not fit, with that element's own detail, not
  // a complaint about the sequence.
  EXPECT_EQ(detail(to_strings(Json::parse(R"(["a", 2])"))),
            "invalid type: integer `2`, expected a string");
}

TEST(Args, MembersAreFramedForKeyAndCommand) {
  const Payload object = Json{{"eventId", 3}, {"label", nullptr}, {"name", "n"}};
  const Args args("unlisten", object);
  EXPECT_EQ(args.u32("eventId").value(), 3u);
  EXPECT_EQ(args.string("eventId").error().message,
            "invalid args `eventId` for command `unlisten`: invalid type: integer `3`, expected a "
            "string");
  // A missing key uses the same frame as a wrong type, but its detail names the command and the
  // key again.
  EXPECT_EQ(args.string("event").error().message,
            "invalid args `event` for command `unlisten`: command unlisten missing required key "
            "event");
  // Optional members: missing or null are none; present values are still checked.
  EXPECT_FALSE(args.optional_string("label").value().has_value());
  EXPECT_FALSE(args.optional_string("absent").value().has_value());
  EXPECT_EQ(args.optional_string("name").value(), "n");
  EXPECT_EQ(args.optional_string("eventId").error().message,
            "invalid args `eventId` for command `unlisten`: invalid type: integer `3`, expected a "
            "string");

  // JSON that is not an object is treated as an object without members, so the error is the
  // missing key and not the type of the body.
  for (const char* body : {"[]", "\"text\"", "null", "7"}) {
    const Payload other = Json::parse(body);
    EXPECT_EQ(Args("greet", other).string("name").error().message,
              "invalid args `name` for command `greet`: command greet missing required key name")
        << body;
  }
  const Payload bytes = Bytes{1, 2, 3};
  const std::string bytes_text =
      "invalid args `name` for command `greet`: command greet expected a value for key name but "
      "the IPC call used a bytes payload";
  // With a raw bytes payload there are no members to look for, so even an optional one fails
  // instead of reading as none.
  EXPECT_EQ(Args("greet", bytes).string("name").error().message, bytes_text);
  EXPECT_EQ(Args("greet", bytes).optional_string("name").error().message, bytes_text);
}

// Bytes a page sent in a typed array arrive as binary values: every reader sees the list of
// numbers the page would have written out, with the same results and error texts, and only the
// byte reader gets the block as it is.
TEST(Args, BytesFromTypedArraysReadAsTheirListOfNumbers) {
  const Json block = Json::binary({1, 255});
  const Json list = Json::parse("[1, 255]");
  // The two payloads differ only in how byte lists are stored: as binary values here, as arrays of
  // numbers in the other. They cover a top-level member, one nested in an object and an array, an
  // empty block, and a plain list that must pass unchanged.
  const Payload sent = Json{{"bytes", block},
                            {"nested", {{"a", {block, "x"}}}},
                            {"empty", Json::binary({})},
                            {"plain", list}};
  const Payload written = Json{
      {"bytes", list}, {"nested", {{"a", {list, "x"}}}}, {"empty", Json::array()}, {"plain", list}};
  const Args from_bytes("cmd", sent);
  const Args from_numbers("cmd", written);
  // Success and failure are compared between the two payloads, not with fixed texts, since some
  // readers are meant to fail on these members.
  const auto outcome = [](const auto& result) {
    return result.ok() ? std::string("<ok>") : result.error().message;
  };
  for (const char* key : {"bytes", "nested", "empty", "plain"}) {
    // A binary value does not equal an array in the JSON library, so equality here means the block
    // was converted.
    EXPECT_EQ(from_bytes.json(key).value(), from_numbers.json(key).value()) << key;
    EXPECT_EQ(*from_bytes.optional(key).value(), *from_numbers.optional(key).value()) << key;
    EXPECT_EQ(outcome(from_bytes.strings(key)), outcome(from_numbers.strings(key))) << key;
    EXPECT_EQ(outcome(from_bytes.string(key)), outcome(from_numbers.string(key))) << key;
  }
  // The dumped text shows that conversion reaches blocks deep inside a member; an unconverted one
  // would be written as an object holding its bytes and subtype.
  EXPECT_EQ(from_bytes.json("nested").value().dump(), R"({"a":[[1,255],"x"]})");
  // The byte reader hands over the block still binary, and passes a plain list on as it is, so its
  // caller must handle both forms.
  EXPECT_EQ(*from_bytes.required_bytes("bytes").value(), block);
  EXPECT_EQ(*from_bytes.required_bytes("plain").value(), list);
  // A missing member gives the byte reader the same error as the general one.
  EXPECT_EQ(from_bytes.required_bytes("absent").error().message,
            from_bytes.required("absent").error().message);
}

}  // namespace
}  // namespace lumex::bridge
