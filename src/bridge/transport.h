#pragma once
// The wire format between the page's transport script and the native side, kept free of any
// platform type so every back-end shovels bytes through the same code.
//
// Two transports carry a call: a POST to bridge://localhost/<percent-encoded key> (the only one
// that carries raw bytes), and the web view's script message channel. The back-end reports what
// the engine says about the caller (the Origin header, or the web view's address for messages);
// nothing the page writes into a call decides its origin.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "bridge/answer.h"
#include "bridge/page_call.h"

namespace lumex::bridge {

// Name of the script message handler that the back-end registers.
inline constexpr std::string_view kMessageHandlerName = "lumex";
// Custom schemes the shell serves to its web views.
inline constexpr std::string_view kBridgeScheme = "bridge";
inline constexpr std::string_view kAssetScheme = "appres";

struct SchemeRequest {
  std::string method;        // "POST", or "OPTIONS" for a preflight
  std::string path;          // percent-encoded, as the engine gives it ("/<key>")
  Headers headers;           // as received; names in any case
  Bytes body;
  std::string origin;        // the request's Origin header, or its Referer when Origin is absent
};

struct SchemeResponse {
  int status = 200;
  Headers headers;           // includes Content-Type and the CORS headers
  Bytes body;
};

// Turns a scheme request into a page call; fails with a text for a malformed request (which the
// back-end answers with status 400).
Result<PageCall> call_from_scheme_request(SchemeRequest request);
// The response for a reply (result or error) of a scheme call.
SchemeResponse scheme_response(const Reply& reply);
// The answer to a preflight request.
SchemeResponse preflight_response();

// Turns a script message (the posted value as JSON) into a page call; `page_url` is the web
// view's current address.
Result<PageCall> call_from_message(const Json& message, std::string page_url);
// For a call that came as a message with a reply channel: the value to hand back to the page.
Json message_reply(const Reply& reply);
// For a call that came as a plain message: the script that delivers its reply into the page.
std::string reply_script(std::uint32_t callback, std::uint32_t error, const Reply& reply);

}  // namespace lumex::bridge
