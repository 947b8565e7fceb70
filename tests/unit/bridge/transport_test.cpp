#include "bridge/transport.h"

#include <gtest/gtest.h>

namespace lumex::bridge {
namespace {

std::string header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return "<absent>";
}

SchemeRequest request(std::string path, std::string type, std::string body) {
  return SchemeRequest{"POST",
                       std::move(path),
                       {{"Content-Type", std::move(type)},
                        {"lumex-callback", "7"},
                        {"LUMEX-ERROR", "4294967295"},
                        {"Lumex-Invoke-Key", "key"},
                        {"X-Extra", "Value"}},
                       Bytes(body.begin(), body.end()),
                       "https://app.example"};
}

TEST(SchemeTransport, RequestBecomesPageCall) {
  auto call = call_from_scheme_request(request(
      "/plugin%3Awindow%7Ctitle", "application/json; charset=utf-8", R"({"label":"main"})"));
  ASSERT_TRUE(call.ok()) << call.error().message;
  EXPECT_EQ(call->key, "plugin:window|title");
  EXPECT_EQ(call->callback, 7u);
  EXPECT_EQ(call->error, 4294967295u);
  EXPECT_EQ(call->invoke_key, "key");
  EXPECT_EQ(call->url, "https://app.example");
  EXPECT_EQ(std::get<Json>(call->payload), (Json{{"label", "main"}}));
  EXPECT_EQ(header(call->headers, "x-extra"), "Value");

  auto bytes = call_from_scheme_request(request("/greet", "application/octet-stream", "\x01\xff"));
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(std::get<Bytes>(bytes->payload), (Bytes{0x01, 0xff}));
}

TEST(SchemeTransport, MalformedRequestsFail) {
  auto without = [](std::string_view name) {
    SchemeRequest r = request("/greet", "application/json", "{}");
    std::erase_if(r.headers, [&](const auto& h) {
      return std::equal(h.first.begin(), h.first.end(), name.begin(), name.end(),
                        [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    });
    return r;
  };
  EXPECT_FALSE(call_from_scheme_request(request("/greet", "application/json", "{oops")).ok());
  EXPECT_FALSE(call_from_scheme_request(request("greet", "application/json", "{}")).ok());
  EXPECT_FALSE(call_from_scheme_request(request("/gr%00eet", "application/json", "{}")).ok());
  EXPECT_FALSE(call_from_scheme_request(without("lumex-callback")).ok());
  EXPECT_FALSE(call_from_scheme_request(without("lumex-error")).ok());
  SchemeRequest huge = request("/greet", "application/json", "{}");
  huge.headers[1].second = "4294967296";
  EXPECT_FALSE(call_from_scheme_request(huge).ok());
  // No key is not malformed: the dispatcher drops it like any wrong key.
  auto keyless = call_from_scheme_request(without("lumex-invoke-key"));
  ASSERT_TRUE(keyless.ok());
  EXPECT_EQ(keyless->invoke_key, "");
}

TEST(SchemeTransport, Responses) {
  auto ok = scheme_response(Reply{false, Json("Hello, \"x\"")});
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(header(ok.headers, "Lumex-Response"), "ok");
  EXPECT_EQ(header(ok.headers, "Content-Type"), "application/json");
  EXPECT_EQ(header(ok.headers, "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(header(ok.headers, "Access-Control-Expose-Headers"), "Lumex-Response");
  EXPECT_EQ(std::string(ok.body.begin(), ok.body.end()), R"("Hello, \"x\"")");

  auto error = scheme_response(Reply{true, Json("Command foo not found")});
  EXPECT_EQ(header(error.headers, "Lumex-Response"), "error");

  auto bytes = scheme_response(Reply{false, Bytes{0, 255}});
  EXPECT_EQ(header(bytes.headers, "Content-Type"), "application/octet-stream");
  EXPECT_EQ(bytes.body, (Bytes{0, 255}));

  // Invalid UTF-8 in a result never throws; it is replaced.
  auto replaced = scheme_response(Reply{false, Json(std::string("a\xff"))});
  EXPECT_EQ(std::string(replaced.body.begin(), replaced.body.end()), "\"a\xEF\xBF\xBD\"");

  for (const SchemeResponse& r : {dropped_response(), error_response("bad")}) {
    EXPECT_EQ(header(r.headers, "Lumex-Response"), "<absent>");
    EXPECT_EQ(header(r.headers, "Access-Control-Allow-Origin"), "*");
  }
  EXPECT_EQ(header(preflight_response().headers, "Access-Control-Allow-Methods"), "POST, OPTIONS");
}

TEST(MessageTransport, MessageBecomesPageCall) {
  auto call = call_from_message(R"({"cmd":"greet","callback":1,"error":2,"payload":{"name":"W"},)"
                                R"("headers":[["X-A","b"]],"invokeKey":"k","bytes":false})",
                                "https://app.example/page");
  ASSERT_TRUE(call.ok()) << call.error().message;
  EXPECT_EQ(call->key, "greet");
  EXPECT_EQ(call->callback, 1u);
  EXPECT_EQ(call->error, 2u);
  EXPECT_EQ(call->invoke_key, "k");
  EXPECT_EQ(call->url, "https://app.example/page");
  EXPECT_EQ(std::get<Json>(call->payload), (Json{{"name", "W"}}));
  EXPECT_EQ(call->headers, (Headers{{"x-a", "b"}}));

  auto bytes = call_from_message(
      R"({"cmd":"c","callback":1,"error":2,"payload":[0,128,255],"bytes":true})", "u");
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(std::get<Bytes>(bytes->payload), (Bytes{0, 128, 255}));
  // A page URL written into the message is ignored: only the engine's address counts.
  auto claimed =
      call_from_message(R"({"cmd":"c","callback":1,"error":2,"url":"https://app.example/"})",
                        "https://evil.example/");
  ASSERT_TRUE(claimed.ok());
  EXPECT_EQ(claimed->url, "https://evil.example/");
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
    EXPECT_FALSE(call_from_message(text, "u").ok()) << text;
  }
}

TEST(MessageTransport, RepliesAndReplyScripts) {
  EXPECT_EQ(message_reply(Reply{false, Json("hi")}), (Json{{"ok", true}, {"value", "hi"}}));
  EXPECT_EQ(message_reply(Reply{true, Json("no")}), (Json{{"ok", false}, {"value", "no"}}));
  EXPECT_EQ(message_reply(Reply{false, Bytes{1, 2}}),
            (Json{{"ok", true}, {"bytes", Json::array({1, 2})}}));

  const std::string error_script = reply_script(11, 22, Reply{true, Json("a\"); alert(1); (\"")});
  EXPECT_NE(error_script.find(R"(runCallback(22, "a\"); alert(1); (\""))"), std::string::npos)
      << error_script;
  const std::string bytes_script = reply_script(11, 22, Reply{false, Bytes{1, 2}});
  EXPECT_NE(bytes_script.find("runCallback(11, new Uint8Array([1,2]).buffer)"), std::string::npos)
      << bytes_script;
}

}  // namespace
}  // namespace lumex::bridge
