#pragma once
// The wire format between the page's transport script and the native side, kept free of any
// platform type so every back-end shovels bytes through the same code.
//
// Two transports carry a call:
// - the script message channel "lumex", registered WITH REPLY: the page posts one string, the
//   JSON text of the call (JSON payloads, and raw bytes as a number array once the scheme has
//   failed). The back-end passes jsc_value_to_string(value) to call_from_message() together with
//   the web view's current address, dispatches, and returns message_reply(reply) to the page's
//   promise (jsc_value_new_from_json on the message's JSC context). A dropped call (wrong invoke
//   key) gets no reply value: release the reply object unanswered.
// - a POST to bridge://localhost/<percent-encoded key>, used for raw-byte payloads (the only
//   transport that carries bytes as they are). The back-end fills a SchemeRequest, passes it to
//   call_from_scheme_request(), dispatches, and finishes the request with scheme_response(reply),
//   or with dropped_response() when the call is dropped.
// The back-end reports what the engine says about the caller (the Origin header, or the web
// view's address for messages); nothing the page writes into a call decides its origin.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "bridge/answer.h"
#include "bridge/page_call.h"
#include "bridge/page_names.h"

namespace lumex::bridge {

// Name of the script message handler that the back-end registers.
inline constexpr std::string_view kMessageHandlerName = names::kMessageHandler;
// Custom schemes the shell serves to its web views.
inline constexpr std::string_view kBridgeScheme = "bridge";
inline constexpr std::string_view kAssetScheme = "appres";

// Header names of a scheme call (matched without regard to case) and of its answer.
inline constexpr std::string_view kCallbackHeader = names::kCallbackHeader;
inline constexpr std::string_view kErrorHeader = names::kErrorHeader;
inline constexpr std::string_view kInvokeKeyHeader = names::kInvokeKeyHeader;
inline constexpr std::string_view kResponseHeader = names::kResponseHeader;

struct SchemeRequest {
  std::string method;  // "POST", or "OPTIONS" for a preflight
  std::string path;    // percent-encoded, as the engine gives it ("/<key>")
  Headers headers;     // as received; names in any case
  Bytes body;
  std::string origin;  // the request's Origin header, or its Referer when Origin is absent
};

struct SchemeResponse {
  int status = 200;
  Headers headers;  // includes Content-Type and the CORS headers
  Bytes body;
};

// Turns a scheme request into a page call; fails with a text for a malformed request (which the
// back-end answers with error_response()).
Result<PageCall> call_from_scheme_request(SchemeRequest request);
// The response for a reply (result or error) of a scheme call.
SchemeResponse scheme_response(const Reply& reply);
// The answer to a preflight request.
SchemeResponse preflight_response();
// The answer to a malformed request (status 400, the text as body), and to a dropped call
// (status 403, empty). Neither carries the answer header, so the page runs no callback.
SchemeResponse error_response(std::string_view text);
SchemeResponse dropped_response();

// Turns a posted message (the JSON text of the call) into a page call; `page_url` is the web
// view's current address. A malformed message fails with a text; the back-end then replies with
// message_reply(Reply{true, text}).
Result<PageCall> call_from_message(std::string_view message, std::string page_url);
// For a call that came as a message with a reply channel: the value to hand back to the page,
// {"ok": bool, "value": JSON} or, for raw bytes, {"ok": bool, "bytes": [numbers]}.
Json message_reply(const Reply& reply);
// For a call whose answer is delivered by evaluating a script in the page: calls the bridge
// object's runCallback with the result or the error callback and the value.
std::string reply_script(std::uint32_t callback, std::uint32_t error, const Reply& reply);

// JSON text of a value as the page reads it (invalid UTF-8 replaced, never an exception).
std::string to_json_text(const Json& value);

}  // namespace lumex::bridge
