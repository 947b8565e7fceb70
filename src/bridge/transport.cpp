/*
 * Translates between the bytes and texts a web view exchanges with the bridge and the PageCall and
 * Reply values used inside it. A call comes either as a scheme request, read by
 * call_from_scheme_request(), or as a posted message, which read_message() splits and
 * call_from_line() reads call by call. Both ways compare the invoke key before they look at
 * anything else, and both use payload_from_parts() for arguments with byte blocks. Replies leave
 * through scheme_response() or message_reply(). Nothing here keeps state between calls; failures
 * come back as error texts.
 */
#include "bridge/transport.h"

#include <glib.h>
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "base/ascii.h"
#include "base/url.h"
#include "bridge/errors.h"
#include "bridge/invoke_key.h"

namespace lumex::bridge {

namespace {

constexpr std::string_view kJsonType = "application/json";
constexpr std::string_view kTextType = "text/plain";
constexpr std::string_view kBytesType = "application/octet-stream";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes a path segment; nothing for a malformed escape or an encoded NUL.
std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must exist: in "%4" the index i + 2 equals the size 2, so the escape is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    // For "%2F" this gives 2 * 16 + 15 = 47, a slash. The step below skips the two digits, and the
    // loop itself skips the percent sign.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// With a repeated header the first one counts. The pointer leads into `headers`, so it is valid
// only while that list is neither changed nor moved from.
const std::string* find_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (ascii_iequals(key, name)) return &value;
  }
  return nullptr;
}

// Takes the pointer find_header() returns, so null means a missing header. The whole text must be
// decimal digits that fit 32 bits: "12x" stops early, "-1" does not start, and "4294967296"
// overflows, and each is refused.
Result<std::uint32_t> parse_id(const std::string* text, std::string_view name) {
  std::uint32_t id = 0;
  if (text != nullptr && !text->empty()) {
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), id);
    if (ec == std::errc() && end == text->data() + text->size()) return id;
  }
  return Error{errors::invalid_id_header(name)};
}

// A page's script can read a custom header of a cross-origin answer only if it is exposed. Without
// that entry it could not tell "ok" from "error".
Headers cors_headers() {
  return {{"Access-Control-Allow-Origin", "*"},
          {"Access-Control-Expose-Headers", std::string(kResponseHeader)}};
}

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Result<Bytes> bytes_from_array(const Json& value) {
  if (!value.is_array()) return Error{std::string(errors::kBytesNotArray)};
  Bytes out;
  out.reserve(value.size());
  for (const Json& item : value) {
    // Negative numbers and fractions fail the unsigned test, so the value is read and compared
    // with 255 only when it is a whole number from 0 up.
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255) {
      return Error{std::string(errors::kBytesOutOfRange)};
    }
    out.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
  }
  return out;
}

// The body of a call in parts, split: the JSON text, then the blocks.
struct Parts {
  // Both members are views into the body given to split_parts(), which must outlive them.
  std::string_view json;
  std::vector<std::span<const std::uint8_t>> blocks;
};

// The fewest bytes a placeholder takes in JSON text: {"<name>":0}. A parts header naming more
// blocks than the text has room for placeholders is refused before anything is kept for them.
constexpr std::size_t kPlaceholderBytes = kBytesPlaceholder.size() + 6;

// Splits `body` by the lengths in the parts header: decimal numbers separated by commas, which
// add up to the body's length.
Result<Parts> split_parts(std::span<const std::uint8_t> body, std::string_view lengths) {
  Parts parts;
  std::size_t at = 0;
  bool first = true;
  // For the lengths "45,4,2" and a body of 51 bytes, the JSON text takes bytes 0 to 44, the first
  // block starts at 45 and the second at 49, and `at` ends at 51. An empty number, as after a
  // trailing comma, is refused. A block of length 0 is allowed but needs its placeholder like the
  // others.
  for (;;) {
    const std::size_t comma = lengths.find(',');
    const std::string_view number = lengths.substr(0, comma);
    std::size_t length = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), length);
    // The length is compared with what remains, not added to `at` first, so a huge number cannot
    // overflow the sum. `at` never passes the body's size, so the subtraction cannot wrap either.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size() ||
        length > body.size() - at) {
      return Error{std::string(errors::kInvalidByteParts)};
    }
    if (first) {
      parts.json = std::string_view(reinterpret_cast<const char*>(body.data()), length);
      first = false;
    } else {
      // A placeholder with the name "__lumex_bytes__" takes at least 15 + 6 = 21 bytes. A JSON
      // text of 45 bytes therefore has room for 45 / 21 = 2 blocks, and a third length is refused.
      if (parts.blocks.size() >= parts.json.size() / kPlaceholderBytes) {
        return Error{std::string(errors::kInvalidByteParts)};
      }
      parts.blocks.push_back(body.subspan(at, length));
    }
    at += length;
    if (comma == std::string_view::npos) break;
    lengths.remove_prefix(comma + 1);
  }
  // Bytes left over behind the last block fail the call too.
  if (at != body.size()) return Error{std::string(errors::kInvalidByteParts)};
  return parts;
}

// The block index of a placeholder, or nothing for any other value.
std::optional<std::uint64_t> placeholder_index(const Json& value) {
  // An object with a second member, or with an index that is negative or not a whole number, is
  // not a placeholder and stays ordinary data.
  if (!value.is_object() || value.size() != 1) return std::nullopt;
  const auto member = value.begin();
  if (member.key() != kBytesPlaceholder || !member->is_number_unsigned()) return std::nullopt;
  return member->get<std::uint64_t>();
}

// Puts each block in its placeholder's place, as a binary value (see bridge/args.h); false for a
// placeholder naming no block or a block already placed. Recurses as deep as the JSON text nests,
// which its reader has bounded.
bool place_blocks(Json& value, const Parts& parts, std::vector<bool>& placed) {
  if (auto index = placeholder_index(value)) {
    // The range test must come first, since it guards the access to `placed`.
    if (*index >= parts.blocks.size() || placed[*index]) return false;
    placed[*index] = true;
    const auto block = parts.blocks[*index];
    // The block is copied, so the finished value does not depend on the body. Writing over `value`
    // is fine here because the index was already copied out of it.
    value = Json::binary(Bytes(block.begin(), block.end()));
    return true;
  }
  if (value.is_array() || value.is_object()) {
    for (Json& item : value) {
      if (!place_blocks(item, parts, placed)) return false;
    }
  }
  return true;
}

// The arguments of a message in parts: "parts" as in the parts header, "body" in base64.
Result<Json> payload_from_message_parts(const Json& lengths, const Json* body) {
  if (!lengths.is_string() || body == nullptr || !body->is_string()) {
    return Error{std::string(errors::kInvalidByteParts)};
  }
  // Decoded into a buffer of our own; as far as the first NUL, like a C string, and skipping
  // characters outside the alphabet.
  const std::string_view text(body->get_ref<const std::string&>().c_str());
  // The decoder needs room for three bytes per four characters plus three: 8 characters get 9
  // bytes. The resize below cuts the buffer to the count actually written.
  Bytes decoded(text.size() / 4 * 3 + 3);
  gint state = 0;
  guint save = 0;
  decoded.resize(g_base64_decode_step(text.data(), text.size(), decoded.data(), &state, &save));
  return payload_from_parts(decoded, lengths.get_ref<const std::string&>());
}

Result<Headers> headers_from_json(const Json& value) {
  Headers out;
  // A null value counts as no headers, just like a missing "headers" field in call_from_line().
  if (value.is_null()) return out;
  // Shared by both accepted shapes, an object such as {"A": "b"} and a list of pairs such as
  // [["A", "b"]]. Names are stored in lower case, as call_from_scheme_request() stores them.
  auto add = [&out](const Json& name, const Json& text) -> bool {
    if (!name.is_string() || !text.is_string()) return false;
    out.emplace_back(ascii_lowered(name.get_ref<const std::string&>()), text.get<std::string>());
    return true;
  };
  if (value.is_object()) {
    for (const auto& [name, text] : value.items()) {
      if (!add(Json(name), text)) return Error{std::string(errors::kHeaderValuesNotStrings)};
    }
    return out;
  }
  if (value.is_array()) {
    for (const Json& pair : value) {
      if (!pair.is_array() || pair.size() != 2 || !add(pair[0], pair[1])) {
        return Error{std::string(errors::kHeadersNotPairs)};
      }
    }
    return out;
  }
  return Error{std::string(errors::kHeadersWrongShape)};
}

// Scheme, host and port of two addresses agree (texts that do not parse must be equal).
bool same_origin(std::string_view a, std::string_view b) {
  // The usual case, a call from the document the web view shows, needs no parsing.
  if (a == b) return true;
  auto x = Url::parse(a);
  auto y = Url::parse(b);
  if (!x || !y) return !x && !y && a == b;
  return x->scheme() == y->scheme() && x->host() == y->host() &&
         x->port_or_none_if_default() == y->port_or_none_if_default();
}

}  // namespace

Result<Json> payload_from_parts(std::span<const std::uint8_t> body, std::string_view lengths) {
  auto parts = split_parts(body, lengths);
  if (!parts) return parts.error();
  auto payload = parse_call_json(parts->json, errors::kInvalidJsonBody);
  if (!payload) return payload.error();
  // One flag per block. place_blocks() rejects unknown and repeated indexes, and the search for a
  // flag still false finds the blocks that no placeholder named, so each block is used exactly
  // once.
  std::vector<bool> placed(parts->blocks.size(), false);
  if (!place_blocks(*payload, *parts, placed) ||
      std::find(placed.begin(), placed.end(), false) != placed.end()) {
    return Error{std::string(errors::kInvalidByteParts)};
  }
  return payload;
}

bool scheme_key_matches(const Headers& headers, std::string_view expected_key) {
  const std::string* key = find_header(headers, kInvokeKeyHeader);
  return key != nullptr && invoke_keys_equal(*key, expected_key);
}

Result<PageCall> call_from_scheme_request(backend::SchemeRequest request,
                                          std::string_view expected_key) {
  if (!scheme_key_matches(request.headers, expected_key)) {
    // A wrong key is not an error here: the caller gets a successful result holding only the key
    // that was sent, or an empty one when the header is missing.
    PageCall dropped;
    if (const std::string* key = find_header(request.headers, kInvokeKeyHeader)) {
      dropped.invoke_key = *key;
    }
    return dropped;
  }
  // Checked after the key, so a request with a wrong key is dropped whatever its size, and before
  // any parsing.
  if (request.body.size() > backend::kMaxCallBytes)
    return Error{std::string(errors::kCallTooLarge)};
  std::string_view path = request.path;
  if (path.empty() || path.front() != '/') return Error{std::string(errors::kInvalidBridgePath)};
  // Only the leading slash is cut off. The rest is decoded as one text, so "/a%2Fb" gives the key
  // "a/b".
  path.remove_prefix(1);
  std::optional<std::string> key = percent_decode(path);
  if (!key) return Error{std::string(errors::kInvalidKeyEncoding)};

  PageCall call;
  call.key = std::move(*key);
  auto callback = parse_id(find_header(request.headers, kCallbackHeader), kCallbackHeader);
  if (!callback) return callback.error();
  auto error = parse_id(find_header(request.headers, kErrorHeader), kErrorHeader);
  if (!error) return error.error();
  call.callback = *callback;
  call.error = *error;
  if (const std::string* invoke_key = find_header(request.headers, kInvokeKeyHeader)) {
    call.invoke_key = *invoke_key;
  }
  if (const std::string* token = find_header(request.headers, kPageTokenHeader)) {
    call.page_token = *token;
  }

  const std::string* content_type = find_header(request.headers, "Content-Type");
  // The parts header decides before the content type does. Without it, a type that starts with the
  // JSON type is parsed, which includes "application/json; charset=utf-8", and any other or
  // missing type hands the body on as raw bytes.
  if (const std::string* lengths = find_header(request.headers, kPartsHeader)) {
    auto parsed = payload_from_parts(request.body, *lengths);
    if (!parsed) return parsed.error();
    call.payload = std::move(parsed).value();
  } else if (content_type != nullptr && ascii_lowered(*content_type).starts_with(kJsonType)) {
    const auto& body = request.body;
    auto parsed =
        parse_call_json(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                        errors::kInvalidJsonBody);
    if (!parsed) return parsed.error();
    call.payload = std::move(parsed).value();
  } else {
    call.payload = std::move(request.body);
  }
  // The headers are moved out last, because the pointers from find_header() above lead into them.
  // The list handed on is complete, including the bridge's own headers.
  for (auto& [name, value] : request.headers) {
    call.headers.emplace_back(ascii_lowered(name), std::move(value));
  }
  call.url = std::move(request.origin);
  return call;
}

backend::SchemeResponse scheme_response(const Reply& reply) {
  backend::SchemeResponse response;
  response.headers = cors_headers();
  // A failed command is told from a result by this header; the status is not touched for either.
  response.headers.emplace_back(kResponseHeader, reply.is_error ? "error" : "ok");
  if (const Json* json = std::get_if<Json>(&reply.value)) {
    response.headers.emplace_back("Content-Type", kJsonType);
    response.body = to_bytes(to_json_text(*json));
  } else {
    response.headers.emplace_back("Content-Type", kBytesType);
    response.body = std::get<Bytes>(reply.value);
  }
  return response;
}

backend::SchemeResponse preflight_response() {
  backend::SchemeResponse response;
  // 204 means success without a body, which is all a preflight needs. The max age below is in
  // seconds, so a browser may reuse the answer for up to a day.
  response.status = 204;
  response.headers = cors_headers();
  response.headers.emplace_back("Access-Control-Allow-Methods", "POST, OPTIONS");
  response.headers.emplace_back("Access-Control-Allow-Headers", "*");
  response.headers.emplace_back("Access-Control-Max-Age", "86400");
  return response;
}

backend::SchemeResponse error_response(std::string_view text) {
  backend::SchemeResponse response;
  response.status = 400;
  response.headers = cors_headers();
  response.headers.emplace_back("Content-Type", kTextType);
  response.body = to_bytes(text);
  return response;
}

backend::SchemeResponse dropped_response() {
  backend::SchemeResponse response;
  response.status = 403;
  response.headers = cors_headers();
  response.headers.emplace_back("Content-Type", kTextType);
  return response;
}

Result<PostedMessage> read_message(std::string_view message, std::string_view expected_key) {
  PostedMessage out;
  // substr() stops at the end of a short message, so a text shorter than the key gives a shorter
  // key that fails the comparison instead of reading too far.
  out.invoke_key = std::string(message.substr(0, expected_key.size()));
  if (!invoke_keys_equal(out.invoke_key, expected_key)) return out;
  // From here on the key is right. The limit applies to the whole message, key and token included.
  if (message.size() > backend::kMaxCallBytes) return Error{std::string(errors::kCallTooLarge)};
  message.remove_prefix(expected_key.size());
  if (message.size() < kPageTokenLength) return Error{std::string(errors::kInvalidMessage)};
  out.page_token = std::string(message.substr(0, kPageTokenLength));
  message.remove_prefix(kPageTokenLength);
  const auto line = message.find('\n');
  // Only the head of a text over the limit comes this far, without its line feed.
  if (line == std::string_view::npos) return Error{std::string(errors::kCallTooLarge)};
  out.document = std::string(message.substr(0, line));
  std::string_view calls = message.substr(line + 1);
  // "a\nb\n" gives the calls "a" and "b", and so does "a\nb". An empty rest gives none. An empty
  // line between two calls is kept as an empty text, to be judged by call_from_line() on its own.
  while (!calls.empty()) {
    const auto end = calls.find('\n');
    out.calls.push_back(calls.substr(0, end));
    if (end == std::string_view::npos) break;
    calls.remove_prefix(end + 1);
    // A last line feed ends the last call; it starts no empty one.
  }
  return out;
}

Result<PageCall> call_from_line(const PostedMessage& message, std::string_view text,
                                std::string_view page_url) {
  PageCall call;
  call.invoke_key = message.invoke_key;
  call.page_token = message.page_token;
  auto whole = parse_call_json(text, errors::kInvalidMessage);
  if (!whole) return whole.error();
  Json parsed = std::move(whole).value();
  if (!parsed.is_object()) return Error{std::string(errors::kInvalidMessage)};
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return Error{errors::invalid_message_field("cmd")};
  call.key = cmd->get<std::string>();
  // Both ids go through the same checks. The unsigned test comes before the range test, so -1 is
  // refused by the first and 4294967296 by the second, and the cast cannot cut anything off.
  for (auto [name, slot] : {std::pair{"callback", &call.callback}, {"error", &call.error}}) {
    auto id = parsed.find(name);
    if (id == parsed.end() || !id->is_number_unsigned() ||
        id->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
      return Error{errors::invalid_message_field(name)};
    }
    *slot = static_cast<std::uint32_t>(id->get<std::uint64_t>());
  }
  if (auto headers = parsed.find("headers"); headers != parsed.end()) {
    auto read = headers_from_json(*headers);
    if (!read) return read.error();
    call.headers = std::move(read).value();
  }
  auto payload = parsed.find("payload");
  bool bytes = false;
  // Only a boolean true counts; a flag such as 1 or "true" is treated as not set.
  if (auto flag = parsed.find("bytes"); flag != parsed.end()) bytes = flag->is_boolean() && *flag;
  // "parts" wins over "bytes", and "bytes" over a plain payload. With none of them the call keeps
  // the payload it was constructed with.
  if (auto lengths = parsed.find("parts"); lengths != parsed.end()) {
    const auto body = parsed.find("body");
    auto read = payload_from_message_parts(*lengths, body == parsed.end() ? nullptr : &*body);
    if (!read) return read.error();
    call.payload = std::move(read).value();
  } else if (bytes) {
    // A missing payload is passed as null, which is no array, so the call fails instead of
    // carrying empty bytes.
    auto read = bytes_from_array(payload == parsed.end() ? Json() : *payload);
    if (!read) return read.error();
    call.payload = std::move(read).value();
  } else if (payload != parsed.end()) {
    call.payload = std::move(*payload);
  }
  // An empty address is no page of ours: a message that a replaced document sent is refused.
  if (same_origin(message.document, page_url)) call.url = message.document;
  return call;
}

Result<PageCall> call_from_message(std::string_view message, std::string_view page_url,
                                   std::string_view expected_key) {
  auto posted = read_message(message, expected_key);
  if (!posted) return posted.error();
  // read_message() also succeeds with a wrong key, so the key has to be compared again here. An
  // empty call list with the right key is a document announcing its token.
  if (!invoke_keys_equal(posted->invoke_key, expected_key) || posted->calls.empty()) {
    PageCall call;
    call.invoke_key = std::move(posted->invoke_key);
    call.page_token = std::move(posted->page_token);
    // Reads the key from `call`, since the one in `posted` has just been moved away.
    call.announce = invoke_keys_equal(call.invoke_key, expected_key);
    return call;
  }
  // Only the first call is read; further lines are ignored.
  return call_from_line(*posted, posted->calls.front(), page_url);
}

std::string message_reply(const Reply& reply) {
  // The first character tells error from result and the second the form of the value: the error
  // text x becomes 0j"x", and an empty byte value becomes 16 with nothing behind it.
  std::string out = reply.is_error ? "0" : "1";
  if (const Json* json = std::get_if<Json>(&reply.value)) {
    out += 'j';
    append_json_text(out, *json);
  } else {
    // Base64: a third more than the bytes, where a list of numbers is about four times as much,
    // and the bridge world decodes it with the engine's own Uint8Array.fromBase64.
    // Encoded straight into the reply, with room for the most the encoder writes.
    const Bytes& bytes = std::get<Bytes>(reply.value);
    out += '6';
    const std::size_t at = out.size();
    // Five bytes get (5 / 3 + 1) * 4 + 4 = 12 characters of room, of which 8 are used. The final
    // resize removes the rest.
    out.resize(at + (bytes.size() / 3 + 1) * 4 + 4);
    gint state = 0, save = 0;
    // FALSE turns off line breaks, which would split this reply into several lines.
    gsize written =
        g_base64_encode_step(bytes.data(), bytes.size(), FALSE, out.data() + at, &state, &save);
    // The step keeps one or two bytes left over from the last group of three in `save`. Closing
    // writes them with their padding; without it the end of the data would be lost.
    written += g_base64_encode_close(FALSE, out.data() + at + written, &state, &save);
    out.resize(at + written);
  }
  return out;
}

}  // namespace lumex::bridge
