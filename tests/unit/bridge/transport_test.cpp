/*
 * Checks how a page's call becomes a `PageCall` and how a `Reply` goes back, over two routes: a
 * POST request on the bridge's scheme, and a text message of key, token, document address, line
 * feed and calls. Both routes look at the invoke key first; a call with a wrong key still comes
 * back as a success, only with an empty command, so `ok()` tells it apart from a malformed one.
 * Arguments holding bytes travel on either route as JSON text followed by raw blocks and must give
 * the same payload. Small builders make valid input, which the failure tests then spoil. The
 * string tests hold the text writer to the JSON library's own output.
 */
#include "bridge/transport.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "bridge/errors.h"

namespace lumex::bridge {
namespace {

// The builders and many expectations below spell this key out as a literal "K", so a change here
// has to be made there too.
constexpr std::string_view kKey = "K";
// 32 characters, placed straight after the key with no separator. The reader can only find where
// the document address begins by this fixed length, so a token of another length would shift the
// address.
constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";

// Puts the key first, so that the long request expression can close the call. The `bridge::`
// qualifier is needed: a plain name would find this wrapper before the function under test. The
// request is taken by value, so a test may pass a named request and still use it afterwards.
Result<PageCall> call_from_scheme_request(std::string_view key, backend::SchemeRequest r) {
  return bridge::call_from_scheme_request(std::move(r), key);
}

// A message as the bridge world posts it: key, document address, line feed, call.
Result<PageCall> message(std::string_view call,
                         std::string_view document = "https://app.example/page",
                         std::string_view page = "https://app.example/page") {
  // The token goes between the key and the address. Only the address is ended by a line feed; the
  // parts before it are told apart by length.
  return call_from_message(
      "K" + std::string(kToken) + std::string(document) + "\n" + std::string(call), page, kKey);
}

// The first value stored under exactly this name. The comparison respects case, so looking up
// "x-extra" for a header sent as "X-Extra" also proves that the transport lower-cased the name.
std::string header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  // A marker instead of an empty string, so that a missing header and a header with an empty value
  // give different results.
  return "<absent>";
}

// A valid request to spoil. The names differ in case on purpose, since lookups must ignore it, and
// the error id 4294967295 is the largest that fits 32 bits. The order of the headers matters:
// tests overwrite index 1 (the callback) and index 3 (the key) by position.
backend::SchemeRequest request(std::string path, std::string type, std::string body) {
  return backend::SchemeRequest{"bridge",
                                "POST",
                                std::move(path),
                                {{"Content-Type", std::move(type)},
                                 {"lumex-callback", "7"},
                                 {"LUMEX-ERROR", "4294967295"},
                                 {"Lumex-Invoke-Key", "K"},
                                 {"X-Extra", "Value"}},
                                Bytes(body.begin(), body.end()),
                                false,
                                "https://app.example"};
}

// The path loses its leading slash and is percent-decoded: "/plugin%3Awindow%7Ctitle" gives
// "plugin:window|title". A charset parameter after the content type must not keep the body from
// being read as JSON.
TEST(SchemeTransport, RequestBecomesPageCall) {
  auto call = call_from_scheme_request(
      kKey, request("/plugin%3Awindow%7Ctitle", "application/json; charset=utf-8",
                    R"({"label":"main"})"));
  ASSERT_TRUE(call.ok()) << call.error().message;
  EXPECT_EQ(call->key, "plugin:window|title");
  EXPECT_EQ(call->callback, 7u);
  EXPECT_EQ(call->error, 4294967295u);
  EXPECT_EQ(call->invoke_key, "K");
  EXPECT_EQ(call->url, "https://app.example");
  EXPECT_EQ(std::get<Json>(call->payload), (Json{{"label", "main"}}));
  EXPECT_EQ(header(call->headers, "x-extra"), "Value");

  // The same request with the octet-stream type keeps its body as raw bytes; 0xff, which no UTF-8
  // text can hold, has to survive. The literal becomes a `std::string` by its terminator, so a
  // zero byte could not be tested this way.
  auto bytes =
      call_from_scheme_request(kKey, request("/greet", "application/octet-stream", "\x01\xff"));
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(std::get<Bytes>(bytes->payload), (Bytes{0x01, 0xff}));
}

TEST(SchemeTransport, MalformedRequestsFail) {
  // A valid request less one header. The four-iterator `std::equal` also compares lengths, and
  // `tolower` lets "lumex-error" remove the header spelled "LUMEX-ERROR".
  auto without = [](std::string_view name) {
    backend::SchemeRequest r = request("/greet", "application/json", "{}");
    std::erase_if(r.headers, [&](const auto& h) {
      return std::equal(h.first.begin(), h.first.end(), name.begin(), name.end(),
                        [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    });
    return r;
  };
  EXPECT_FALSE(call_from_scheme_request(kKey, request("/greet", "application/json", "{oops")).ok());
  // Here only the leading slash is missing from the path; in the next case the escape %00 would
  // decode to a zero byte inside the command name.
  EXPECT_FALSE(call_from_scheme_request(kKey, request("greet", "application/json", "{}")).ok());
  EXPECT_FALSE(call_from_scheme_request(kKey, request("/gr%00eet", "application/json", "{}")).ok());
  EXPECT_FALSE(call_from_scheme_request(kKey, without("lumex-callback")).ok());
  EXPECT_FALSE(call_from_scheme_request(kKey, without("lumex-error")).ok());
  backend::SchemeRequest huge = request("/greet", "application/json", "{}");
  // Index 1 is the callback header. The value is one more than 4294967295, so it must be refused
  // rather than wrap to callback 0.
  huge.headers[1].second = "4294967296";
  EXPECT_FALSE(call_from_scheme_request(kKey, huge).ok());
  // No key or a wrong one is not malformed: nothing else is read, and the dispatcher drops it.
  auto keyless = call_from_scheme_request(kKey, without("lumex-invoke-key"));
  ASSERT_TRUE(keyless.ok());
  EXPECT_EQ(keyless->invoke_key, "");
  // The path has no slash and the body is broken JSON, and either would fail under the right key.
  // A success here therefore shows that the key is judged before both.
  backend::SchemeRequest wrong = request("no path", "application/json", "{oops");
  wrong.headers[3].second = "forged";
  EXPECT_FALSE(scheme_key_matches(wrong.headers, kKey));
  auto dropped = call_from_scheme_request(kKey, wrong);
  ASSERT_TRUE(dropped.ok());
  EXPECT_EQ(dropped->invoke_key, "forged");
  EXPECT_EQ(dropped->key, "");
}

// Arguments in parts: the JSON text with placeholders, then the blocks; the parts header lists
// their lengths.
std::string placeholder(std::size_t index) {
  // An object with one member whose value is the block's index as a number, such as 0. The index
  // counts the blocks after the JSON text, so the first block is 0 although its length is second
  // in the header.
  return R"({")" + std::string(kBytesPlaceholder) + R"(":)" + std::to_string(index) + "}";
}

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// `lengths` is passed on unchecked, so that tests can make it disagree with the body. The content
// type says raw bytes, yet the expected payload is JSON: the parts header decides.
backend::SchemeRequest parts_request(std::string_view body, std::string lengths) {
  backend::SchemeRequest r =
      request("/plugin%3Aimage%7Cnew", "application/octet-stream", std::string(body));
  r.headers.emplace_back("lumex-parts", std::move(lengths));
  return r;
}

// The placeholders appear in the order 1, 0, 2, at the top level, in an array and in a nested
// object. Blocks must therefore be matched by index and at any of these depths, not by order of
// appearance.
TEST(BytesInParts, EachBlockTakesItsPlaceholdersPlace) {
  const std::string json = R"({"rgba":)" + placeholder(1) + R"(,"list":[)" + placeholder(0) +
                           R"(,{"deep":)" + placeholder(2) + R"(}],"width":1})";
  // Six bytes follow the JSON text: 01 02 is block 0, ff 00 7f 80 is block 1, and block 2 is
  // empty, which gives the lengths "2,4,0". The explicit count of 6 is needed because the literal
  // holds a zero byte, where the string would otherwise end.
  const std::string body = json + std::string("\x01\x02\xff\x00\x7f\x80", 6);
  const std::string lengths = std::to_string(json.size()) + ",2,4,0";
  const Json expected = {{"rgba", Json::binary({0xff, 0x00, 0x7f, 0x80})},
                         {"list", {Json::binary({1, 2}), {{"deep", Json::binary({})}}}},
                         {"width", 1}};
  auto direct = payload_from_parts(bytes_of(body), lengths);
  ASSERT_TRUE(direct.ok()) << direct.error().message;
  EXPECT_EQ(*direct, expected);

  // The scheme reads the parts header whatever the content type says; the message channel
  // carries the same lengths and the body in base64.
  auto scheme = call_from_scheme_request(kKey, parts_request(body, lengths));
  ASSERT_TRUE(scheme.ok()) << scheme.error().message;
  EXPECT_EQ(std::get<Json>(scheme->payload), expected);
  // GLib allocates the base64 text. It may be freed as soon as `message` returns, because the
  // concatenation has copied it into a string by then.
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(body.data()), body.size());
  auto fallback = message(R"({"cmd":"c","callback":1,"error":2,"parts":")" + lengths +
                          R"(","body":")" + encoded + R"("})");
  g_free(encoded);
  ASSERT_TRUE(fallback.ok()) << fallback.error().message;
  EXPECT_EQ(std::get<Json>(fallback->payload), expected);

  // Without parts, an object of the placeholder's shape is the page's own data.
  const std::string own = R"({"x":)" + placeholder(0) + "}";
  auto plain = call_from_scheme_request(kKey, request("/c", "application/json", own));
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(std::get<Json>(plain->payload), Json::parse(own));
  EXPECT_EQ(std::get<Json>(
                message(R"({"cmd":"c","callback":1,"error":2,"payload":)" + own + "}")->payload),
            Json::parse(own));
}

// Each case pairs a body with a lengths list and the error text expected. Both the direct parser
// and the scheme route must give that same text, so a caller cannot tell by the message which of
// them refused.
TEST(BytesInParts, MalformedBodiesFailWithATextAndNeverReadOutside) {
  const std::string one = R"({"a":)" + placeholder(0) + "}";
  const std::string two = R"({"a":)" + placeholder(0) + R"(,"b":)" + placeholder(1) + "}";
  const std::string twice = R"({"a":)" + placeholder(0) + R"(,"b":)" + placeholder(0) + "}";
  // Room for more placeholders than it holds.
  const std::string padded =
      R"({"a":)" + placeholder(0) + R"(,"pad":")" + std::string(60, ' ') + R"("})";
  // The index here is the string "0", not a number, so the object is no placeholder. The padding
  // keeps the text long enough to have room for a block, so the refusal has to come from the block
  // left over.
  const std::string lookalike = R"({"a":{")" + std::string(kBytesPlaceholder) +
                                R"(":"0"},"pad":")" + std::string(60, ' ') + R"("})";
  // One JSON length of 2 and 100,000 empty blocks. They add up correctly to the two-byte body
  // "{}", so a check of the sum alone would let them through.
  std::string many_blocks = "2";
  for (int i = 0; i < 100000; ++i) many_blocks += ",0";
  const auto size = [](const std::string& text) { return std::to_string(text.size()); };
  const std::string invalid(errors::kInvalidByteParts);
  // The length 18446744073709551615 is the largest 64-bit value: added to the JSON text's length
  // it would wrap to one less than that length, which looks as if it fits in the body. The next
  // length does not fit 64 bits at all.
  const struct {
    std::string body;
    std::string lengths;
    std::string error;
  } cases[] = {
      // Lengths that do not add up to the body, or do not read as lengths.
      {one + "xy", size(one) + ",1", invalid},
      {one + "x", size(one) + ",2", invalid},
      {one + "x", size(one) + ",18446744073709551615", invalid},
      {one + "x", size(one) + ",99999999999999999999999", invalid},
      {one + "x", std::to_string(one.size() + 2) + ",0", invalid},
      {one + "x", "", invalid},
      {one + "x", size(one) + ",", invalid},
      {one + "x", "," + size(one) + ",1", invalid},
      {one + "x", size(one) + ",,1", invalid},
      {one + "x", size(one) + ",+1", invalid},
      {one + "x", size(one) + ",-1", invalid},
      {one + "x", size(one) + ", 1", invalid},
      {one + "x", size(one) + ",0x1", invalid},
      // Placeholders that name no block, one block twice, a block no placeholder names.
      {two + "x", size(two) + ",1", invalid},
      {twice + "xy", size(twice) + ",1,1", invalid},
      {padded + "xy", size(padded) + ",1,1", invalid},
      // An object that looks like a placeholder but names nothing is data: its block stays
      // unplaced.
      {lookalike + "x", size(lookalike) + ",1", invalid},
      // More blocks than the text has room for placeholders.
      {"{}x", "2,1", invalid},
      {"{}", many_blocks, invalid},
      // The JSON text's own faults.
      {"{oops", "5", std::string(errors::kInvalidJsonBody)},
      {std::string(300, '[') + std::string(300, ']'), "600", std::string(errors::kCallTooDeep)},
      {"", "0", std::string(errors::kInvalidJsonBody)},
  };
  // The message is compared as well as the failure, since a body refused for the wrong reason
  // would hide a check that no longer works.
  for (const auto& c : cases) {
    auto direct = payload_from_parts(bytes_of(c.body), c.lengths);
    ASSERT_FALSE(direct.ok()) << c.body << " / " << c.lengths;
    EXPECT_EQ(direct.error().message, c.error) << c.body << " / " << c.lengths.substr(0, 40);
    auto scheme = call_from_scheme_request(kKey, parts_request(c.body, c.lengths));
    ASSERT_FALSE(scheme.ok()) << c.body;
    EXPECT_EQ(scheme.error().message, c.error) << c.body;
  }
  // The message form needs both members, as strings.
  for (const char* text : {
           R"({"cmd":"c","callback":1,"error":2,"parts":"2"})",
           R"({"cmd":"c","callback":1,"error":2,"parts":2,"body":"e30="})",
           R"({"cmd":"c","callback":1,"error":2,"parts":"2","body":[123,125]})",
           R"({"cmd":"c","callback":1,"error":2,"parts":"3","body":"e30="})",
       }) {
    // "e30=" is base64 for the two bytes "{}". In turn, the body is absent, the parts are a
    // number, the body is an array of byte values, and the length 3 claims one byte more than
    // there is.
    auto call = message(text);
    ASSERT_FALSE(call.ok()) << text;
    EXPECT_EQ(call.error().message, invalid) << text;
  }
  // The body's size limit holds for parts as for any body.
  auto large =
      call_from_scheme_request(kKey, parts_request(std::string(backend::kMaxCallBytes + 1, 'x'),
                                                   std::to_string(backend::kMaxCallBytes + 1)));
  // The body is one byte over the limit and its length is declared correctly. It is not JSON
  // either, so this error shows that the size is checked before the text is parsed.
  ASSERT_FALSE(large.ok());
  EXPECT_EQ(large.error().message, errors::kCallTooLarge);
}

// `parse_call_json` takes the error text for broken JSON as its second argument. "bad" stands
// apart from the fixed too-deep text, so each check shows which of the two refusals took place.
TEST(BoundedJson, DepthLimitAndLoneSurrogates) {
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // The limit is inclusive: exactly `kMaxJsonDepth` levels parse, and one more is refused.
  EXPECT_TRUE(parse_call_json(nested(kMaxJsonDepth), "bad").ok());
  auto deep = parse_call_json(nested(kMaxJsonDepth + 1), "bad");
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().message, errors::kCallTooDeep);
  // 100,000 levels are refused at once, without recursion; brackets inside strings count for
  // nothing.
  EXPECT_EQ(parse_call_json(std::string(100000, '{'), "bad").error().message, errors::kCallTooDeep);
  EXPECT_TRUE(parse_call_json("\"" + std::string(1000, '[') + "\"", "bad").ok());
  const struct {
    const char* text;
    const char* expected;
  } surrogates[] = {
      {R"(["\ud800"])", "\uFFFD"},           {R"(["a\udc00b"])", "a\uFFFDb"},
      {R"(["\ud83d\ude00"])", "\U0001F600"}, {R"(["\ud83d\u0041"])", "\uFFFDA"},
      {R"(["\\ud800"])", "\\ud800"},  // an escaped backslash, then plain text
      {R"({"\udfff":1})", nullptr},
  };
  for (const auto& c : surrogates) {
    auto parsed = parse_call_json(c.text, "bad");
    ASSERT_TRUE(parsed.ok()) << c.text;
    if (c.expected != nullptr) {
      EXPECT_EQ((*parsed)[0].get<std::string>(), c.expected) << c.text;
    } else {
      // These three bytes are U+FFFD in UTF-8: names are repaired as values are.
      EXPECT_TRUE(parsed->contains("\xEF\xBF\xBD")) << c.text;
    }
  }
  EXPECT_EQ(parse_call_json("{oops", "bad").error().message, "bad");
  // An empty body has no buffer at all.
  EXPECT_EQ(parse_call_json(std::string_view(), "bad").error().message, "bad");
}

TEST(SchemeTransport, Responses) {
  auto ok = scheme_response(Reply{false, Json("Hello, \"x\"")});
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(header(ok.headers, "Lumex-Response"), "ok");
  EXPECT_EQ(header(ok.headers, "Content-Type"), "application/json");
  EXPECT_EQ(header(ok.headers, "Access-Control-Allow-Origin"), "*");
  // Browsers hide a custom header from a script of another origin unless it is exposed. Without
  // this one, the page could not tell an "ok" reply from an "error" reply.
  EXPECT_EQ(header(ok.headers, "Access-Control-Expose-Headers"), "Lumex-Response");
  EXPECT_EQ(std::string(ok.body.begin(), ok.body.end()), R"("Hello, \"x\"")");

  // An error reply also carries a JSON body; the `Lumex-Response` header is what marks it as an
  // error.
  auto error = scheme_response(Reply{true, Json("Command foo not found")});
  EXPECT_EQ(header(error.headers, "Lumex-Response"), "error");

  auto bytes = scheme_response(Reply{false, Bytes{0, 255}});
  EXPECT_EQ(header(bytes.headers, "Content-Type"), "application/octet-stream");
  EXPECT_EQ(bytes.body, (Bytes{0, 255}));

  // Invalid UTF-8 in a result never throws; it is replaced.
  auto replaced = scheme_response(Reply{false, Json(std::string("a\xff"))});
  EXPECT_EQ(std::string(replaced.body.begin(), replaced.body.end()), "\"a\xEF\xBF\xBD\"");

  // Neither response answers a command, so neither carries `Lumex-Response`. Both still allow any
  // origin, since otherwise the page's fetch would be rejected before its script saw the response.
  for (const backend::SchemeResponse& r : {dropped_response(), error_response("bad")}) {
    EXPECT_EQ(header(r.headers, "Lumex-Response"), "<absent>");
    EXPECT_EQ(header(r.headers, "Access-Control-Allow-Origin"), "*");
  }
  EXPECT_EQ(header(preflight_response().headers, "Access-Control-Allow-Methods"), "POST, OPTIONS");
}

// Headers arrive as a list of name and value pairs, and their names are lower-cased as on the
// scheme route.
TEST(MessageTransport, MessageBecomesPageCall) {
  auto call = message(R"({"cmd":"greet","callback":1,"error":2,"payload":{"name":"W"},)"
                      R"("headers":[["X-A","b"]],"bytes":false})");
  ASSERT_TRUE(call.ok()) << call.error().message;
  EXPECT_EQ(call->key, "greet");
  EXPECT_EQ(call->callback, 1u);
  EXPECT_EQ(call->error, 2u);
  EXPECT_EQ(call->invoke_key, "K");
  EXPECT_EQ(call->url, "https://app.example/page");
  EXPECT_EQ(std::get<Json>(call->payload), (Json{{"name", "W"}}));
  EXPECT_EQ(call->headers, (Headers{{"x-a", "b"}}));

  // With "bytes" set, the payload's array of numbers from 0 to 255 becomes raw bytes rather than a
  // JSON array.
  auto bytes = message(R"({"cmd":"c","callback":1,"error":2,"payload":[0,128,255],"bytes":true})");
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(std::get<Bytes>(bytes->payload), (Bytes{0, 128, 255}));
  // A page URL written into the call is ignored.
  auto claimed = message(R"({"cmd":"c","callback":1,"error":2,"url":"https://app.example/"})",
                         "https://evil.example/x", "https://evil.example/");
  ASSERT_TRUE(claimed.ok());
  EXPECT_EQ(claimed->url, "https://evil.example/x");
}

// The document's address counts only if its origin matches that of the page now shown; otherwise
// the call keeps an empty address. Port 443 equals no port for https, whereas another scheme or
// port 8443 is a different origin. Path and query play no part in the match but stay in the
// result.
TEST(MessageTransport, CallsOfAReplacedDocumentAreJudgedAsNoPage) {
  const char* call = R"({"cmd":"c","callback":1,"error":2})";
  const struct {
    const char* document;
    const char* page;
    const char* judged;
  } cases[] = {
      {"https://app.example/a?q", "https://app.example/b", "https://app.example/a?q"},
      {"https://app.example:443/a", "https://app.example/", "https://app.example:443/a"},
      {"https://evil.example/", "https://app.example/", ""},
      {"https://app.example/", "https://evil.example/", ""},
      {"http://app.example/", "https://app.example/", ""},
      {"https://app.example:8443/", "https://app.example/", ""},
      {"about:blank", "about:blank", "about:blank"},
  };
  for (const auto& c : cases) {
    auto judged = message(call, c.document, c.page);
    ASSERT_TRUE(judged.ok()) << c.document;
    EXPECT_EQ(judged->url, c.judged) << c.document << " in " << c.page;
  }
}

TEST(MessageTransport, KeyIsCheckedBeforeAnythingIsRead) {
  for (std::string text : {std::string(""), std::string("k"), std::string("Xhttps://a/\n{}"),
                           std::string("Xhttps://a/"), "X" + std::string(40u << 20, '[')}) {
    // The texts include an empty one, the key in the wrong case, and 40 MiB of open brackets that
    // would be refused as too deep if parsed. All must come back as a success with no command,
    // since the key already failed.
    auto call = call_from_message(text, "https://a/", kKey);
    ASSERT_TRUE(call.ok());
    EXPECT_NE(call->invoke_key, kKey);
    EXPECT_EQ(call->key, "");
  }
  // A text over the limit, and the head the back-end hands on of a longer one (no line feed).
  for (std::string text :
       {"K" + std::string(kToken) + "https://a/\n" + std::string(backend::kMaxCallBytes, ' '),
        "K" + std::string(kToken) + "https://a/"}) {
    // The key is right here, so the same function now reports a failure instead of handing back an
    // empty call.
    auto large = call_from_message(text, "https://a/", kKey);
    ASSERT_FALSE(large.ok());
    EXPECT_EQ(large.error().message, errors::kCallTooLarge);
  }
  auto deep = message(R"({"cmd":"c","callback":1,"error":2,"payload":)" + std::string(300, '[') +
                      std::string(300, ']') + "}");
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().message, errors::kCallTooDeep);
}

TEST(MessageTransport, MalformedMessagesFail) {
  for (const char* text : {
           "not json",
           "[]",
           R"({"callback":1,"error":2})",
           R"({"cmd":5,"callback":1,"error":2})",
           R"({"cmd":"c","callback":-1,"error":2})",
           R"({"cmd":"c","callback":4294967296,"error":2})",
           R"({"cmd":"c","callback":1.5,"error":2})",
           R"({"cmd":"c","callback":1})",
           R"({"cmd":"c","callback":1,"error":2,"payload":[256],"bytes":true})",
           R"({"cmd":"c","callback":1,"error":2,"payload":{"a":1},"bytes":true})",
           R"({"cmd":"c","callback":1,"error":2,"headers":{"a":1}})",
           R"({"cmd":"c","callback":1,"error":2,"headers":[["a"]]})",
       }) {
    // The cases cover text that is no call object, a command missing or not a string, ids that are
    // negative, fractional, missing or one past 32 bits, a byte value of 256, a bytes payload that
    // is no array, and headers that are not a list of pairs.
    EXPECT_FALSE(message(text).ok()) << text;
  }
  EXPECT_FALSE(call_from_message("K" + std::string(kToken) + "no line feed", "u", kKey).ok());
  EXPECT_FALSE(call_from_message("Kshort", "u", kKey).ok());  // no room for the token
}

// `read_message` takes the head off once and splits the rest; `call_from_line` then parses one
// line at a time with the shared token and document address. The broken middle line must fail
// alone and leave the call after it intact.
TEST(MessageTransport, EachLineIsACallOfItsOwn) {
  const std::string text = "K" + std::string(kToken) + "https://app.example/page\n" +
                           R"({"cmd":"a","callback":1,"error":2})" + "\nnot json\n" +
                           R"({"cmd":"b","callback":3,"error":4})";
  auto posted = read_message(text, kKey);
  ASSERT_TRUE(posted.ok());
  ASSERT_EQ(posted->calls.size(), 3u);
  auto a = call_from_line(*posted, posted->calls[0], "https://app.example/");
  auto bad = call_from_line(*posted, posted->calls[1], "https://app.example/");
  auto b = call_from_line(*posted, posted->calls[2], "https://app.example/");
  ASSERT_TRUE(a.ok() && b.ok());
  // Joining the two names checks both commands and their order at once.
  EXPECT_EQ(a->key + b->key, "ab");
  EXPECT_EQ(b->callback, 3u);
  EXPECT_EQ(b->page_token, kToken);
  EXPECT_EQ(b->url, "https://app.example/page");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, errors::kInvalidMessage);
  // A message reply never holds a line feed, so the lines of a reply stay one per call.
  EXPECT_EQ(message_reply(Reply{false, Json("a\nb")}), "1j\"a\\nb\"");
}

// Nothing after the line feed is not an error: the call comes back with `announce` set, the token
// filled in and no command. A caller must look at `announce` before treating the empty name as a
// command.
TEST(MessageTransport, TheTokenFollowsTheKeyAndAnEmptyCallOnlyAnnouncesIt) {
  auto call = message(R"({"cmd":"greet","callback":1,"error":2})");
  ASSERT_TRUE(call.ok());
  EXPECT_EQ(call->page_token, kToken);
  EXPECT_FALSE(call->announce);
  auto hello = call_from_message("K" + std::string(kToken) + "https://app.example/\n",
                                 "https://app.example/", kKey);
  ASSERT_TRUE(hello.ok());
  EXPECT_TRUE(hello->announce);
  EXPECT_EQ(hello->page_token, kToken);
  EXPECT_EQ(hello->key, "");
}

// Strings go out unchanged between quotes when the writer would not change them: every other
// one must still read exactly as the JSON writer writes it.
TEST(JsonText, StringsReadAsTheWriterWritesThem) {
  // Beside the plain escapes there are several kinds of broken UTF-8: a stray byte, a three-byte
  // character cut after two, and an encoded surrogate. The zero-byte string needs its length of 10
  // given. In the last one, the only character to escape comes after 65,536 plain ones, so a scan
  // that stops early would miss it.
  const std::string strings[] = {
      "",
      "plain",
      "é 世 \xF0\x9F\x98\x80",
      "del \x7F",
      "q\"b",
      "back\\slash",
      "line\nfeed",
      "tab\t",
      std::string("nul \0 byte", 10),
      "\x01\x1F",
      "bad \xFF byte",
      "cut \xE4\xB8",
      "lone \xED\xA0\x80",
      "</script>",
      std::string(1 << 16, 'x') + "\"",
  };
  for (const std::string& text : strings) {
    const Json value(text);
    // The reference is compact output (-1), with non-ASCII characters left as they are (`false`)
    // and invalid UTF-8 replaced instead of throwing.
    EXPECT_EQ(to_json_text(value), value.dump(-1, ' ', false, Json::error_handler_t::replace))
        << text.substr(0, 40);
  }
  // The writer's shortcut reads eight bytes at a time: every byte that needs escaping, and its
  // neighbours that do not, at every place of a word and of the tail.
  for (const char special :
       {'\0', '\x01', '\x1F', '"', '\\', '\xFF', ' ', '!', '#', '[', ']', '\x7F'}) {
    // 19 bytes make two words of eight and a tail of three, so places 0 to 15 test the word loop
    // and 16 to 18 the tail. The harmless characters sit right beside the escaped ones: space
    // after 0x1F, '!' and '#' around the quote, '[' and ']' around the backslash. A range check
    // off by one would show there.
    for (std::size_t at = 0; at < 19; ++at) {
      std::string text(19, 'a');
      text[at] = special;
      const Json value(text);
      EXPECT_EQ(to_json_text(value), value.dump(-1, ' ', false, Json::error_handler_t::replace))
          << int(special) << " at " << at;
    }
  }
  EXPECT_EQ(to_json_text(Json("a\"b\n")), R"("a\"b\n")");
  EXPECT_EQ(message_reply(Reply{false, Json("bad \xFF")}), "1j\"bad \xEF\xBF\xBD\"");
}

// The first character is 1 for success and 0 for an error; the second is j for JSON text or 6 for
// base64. Bytes 1, 2 give "AQI=" after "16". Bytes 0, 0xff, 0x80 give "AP+A", whose plus sign pins
// the standard base64 alphabet. An empty byte reply is the two-character prefix alone.
TEST(MessageTransport, Replies) {
  EXPECT_EQ(message_reply(Reply{false, Json("hi")}), R"(1j"hi")");
  EXPECT_EQ(message_reply(Reply{true, Json("no")}), R"(0j"no")");
  EXPECT_EQ(message_reply(Reply{false, Bytes{1, 2}}), "16AQI=");
  EXPECT_EQ(message_reply(Reply{false, Bytes{0, 0xff, 0x80}}), "16AP+A");
  EXPECT_EQ(message_reply(Reply{true, Bytes{}}), "06");
}

}  // namespace
}  // namespace lumex::bridge
