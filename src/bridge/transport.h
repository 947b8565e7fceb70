#pragma once
// The wire format between the page's transport script and the native side, kept free of any
// platform type so every back-end shovels bytes through the same code.
//
// Two transports carry a call, both used only by the bridge's own script world (bridge_world.js),
// which holds the invoke key; the page's scripts hand their calls to that world as DOM events.
// - the script message channel, registered with reply for that world only: the world posts one
//   string, the invoke key, the calling document's token, its address, a line feed and the JSON
//   texts of the calls its page made in one turn, one per line (none: the document's first
//   message, which only names its token). A call over kLargeTextCharacters goes alone, posted as
//   the list [head, call] (the head being everything up to and with the line feed), which the
//   back-end joins into that same text: the world need not copy a large call into a new string
//   first. read_message() and call_from_line() read the text. The reply carries the answers ready
//   by then (see bridge/message_batch.h for its two forms; the others come later as deliveries); a
//   message none of whose calls is answered (wrong invoke key) is released unanswered. The world
//   refuses a call over kMaxCallBytes itself and keeps a message within it; should a longer text
//   come all the same, the back-end hands on only its head, up to the line feed.
// - a POST to bridge://localhost/<percent-encoded key>, used for calls with bytes (the only
//   transport that carries bytes as they are). The key header is checked with
//   scheme_key_matches() before the back-end reads the body (at most kMaxCallBytes of it);
//   call_from_scheme_request() reads the rest, and scheme_response() or dropped_response() answers.
//   The body is JSON text (Content-Type application/json), raw bytes, or arguments in parts.
//
// Arguments in parts: arguments that hold byte blocks (every ArrayBuffer, typed array and DataView
// among them) travel as one body, so no block is ever written as text. The body is the UTF-8 JSON
// text of the arguments, in which each block is replaced by the placeholder object
// {"__lumex_bytes__": <index of the block>}, followed by the blocks, one after another, with
// nothing between them. The parts header (Lumex-Parts) lists the lengths in bytes of the JSON text
// and of each block, in that order, in decimal and separated by commas: "26,4194304,12". The
// lengths add up to the body's length, so parts can neither overlap nor leave a gap.
// payload_from_parts() reads such a body and puts each block in its placeholder's place as a
// binary JSON value, which the argument readers (bridge/args.h) show as the JSON list of its byte
// values: every check sees the list of numbers that bytes written out as numbers would give, and
// only readers that take bytes read the block as it is. Each block must have exactly one
// placeholder, and each placeholder (an object whose only member is that name, with an unsigned
// integer) must name a block; lengths that do not add up, a placeholder of no block or a block
// placed twice or never fail the call with errors::kInvalidByteParts. In a call without parts such
// an object is the page's own data. The message channel carries the same form when the scheme is
// blocked: the message has "parts" (the header's text) and "body" (the body in base64) where
// "payload" would be.
//
// The back-end reports what the engine says about the caller (the Origin header, or the web
// view's address for messages); nothing the page writes into a call decides its origin.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backend/backend.h"
#include "base/json.h"
#include "base/result.h"
#include "bridge/answer.h"
#include "bridge/call_json.h"
#include "bridge/page_call.h"
#include "bridge/page_names.h"

namespace lumex::bridge {

static_assert(backend::kMessageHandlerName == names::kMessageHandler);

// Texts longer than this many characters cross between the page's scripts, the bridge world and
// the back-end beside their heads rather than joined to them (see above and transport.js).
inline constexpr std::size_t kLargeTextCharacters = 65536;

// The DOM events between the page's transport script and the bridge world.
inline constexpr std::string_view kCallEventName = "lumex-bridge-call";
inline constexpr std::string_view kAnswerEventName = "lumex-bridge-answer";

// Header names of a scheme call (matched without regard to case) and of its answer.
inline constexpr std::string_view kCallbackHeader = names::kCallbackHeader;
inline constexpr std::string_view kErrorHeader = names::kErrorHeader;
inline constexpr std::string_view kInvokeKeyHeader = names::kInvokeKeyHeader;
inline constexpr std::string_view kResponseHeader = names::kResponseHeader;
// The calling document's token (bridge_world.js): 32 hexadecimal digits, in the page token
// header of a scheme call and right after the invoke key in a message.
inline constexpr std::string_view kPageTokenHeader = names::kPageTokenHeader;
inline constexpr std::size_t kPageTokenLength = 32;
// The lengths of a body in parts, and the name of a placeholder's only member (see above).
inline constexpr std::string_view kPartsHeader = names::kPartsHeader;
inline constexpr std::string_view kBytesPlaceholder = names::kBytesPlaceholder;

// Whether the request's invoke-key header holds `expected_key`; checked before the body is read.
bool scheme_key_matches(const Headers& headers, std::string_view expected_key);
// Turns a scheme request into a page call; fails with a text for a malformed request (which the
// back-end answers with error_response()). With a wrong invoke key the call carries only that
// key, for the dispatcher to drop, and nothing else of the request is read.
Result<PageCall> call_from_scheme_request(backend::SchemeRequest request,
                                          std::string_view expected_key);
// The arguments of a body in parts (see above), `lengths` being the parts header's text; fails
// with errors::kInvalidByteParts, or with the JSON text's own error (kInvalidJsonBody,
// errors::kCallTooDeep).
Result<Json> payload_from_parts(std::span<const std::uint8_t> body, std::string_view lengths);
// The response for a reply (result or error) of a scheme call.
backend::SchemeResponse scheme_response(const Reply& reply);
// The answer to a preflight request.
backend::SchemeResponse preflight_response();
// The answer to a malformed request (status 400, the text as body), and to a dropped call
// (status 403, empty). Neither carries the answer header, so the page runs no callback.
backend::SchemeResponse error_response(std::string_view text);
backend::SchemeResponse dropped_response();

// A posted message read up to its calls. With a wrong invoke key only that key is read, for the
// dispatcher to drop. The call texts are views into the message, one per line: a document's first
// message has none (it only names the token); a message the bridge world sends later holds the
// calls its page made in one turn, one JSON text each (JSON text holds no raw line feed). A text
// over kMaxCallBytes, or a head without the line feed, fails with errors::kCallTooLarge; a head too
// short for the token fails with errors::kInvalidMessage.
struct PostedMessage {
  std::string invoke_key;
  std::string page_token;
  std::string document;  // the calling document's address, as the bridge world read it
  std::vector<std::string_view> calls;
};
Result<PostedMessage> read_message(std::string_view message, std::string_view expected_key);
// One call of a posted message as a page call. It is judged by the document's address when that
// has the web view's origin (`page_url` is the web view's current address), and as an unknown
// remote page otherwise (a message of a page that has just been replaced). A malformed call fails
// with a text, which answers that call alone: message_reply(Reply{true, text}).
Result<PageCall> call_from_line(const PostedMessage& message, std::string_view text,
                                std::string_view page_url);
// read_message() and call_from_line() for a message with one call (or none: `announce`).
Result<PageCall> call_from_message(std::string_view message, std::string_view page_url,
                                   std::string_view expected_key);
// For a call that came as a message with a reply channel: its line of the reply, "1" for a result
// or "0" for an error, then "j" and the JSON text of the value, or "6" and raw bytes in base64.
// Neither holds a line feed, so the lines of a message's calls join into one reply.
std::string message_reply(const Reply& reply);

}  // namespace lumex::bridge
