/*
 * Builds the texts that carry events, channel data and answers to the page, and the script that
 * delivers such a text. A leading letter tells the kinds apart, except that an answer starts with
 * a callback number. Numbers and separators come first and free-form JSON last, so the payload
 * needs no length or escaping of its own. bridge_delivery_script then wraps a finished text as one
 * string literal.
 */
#include "bridge/delivery.h"

#include <charconv>

namespace lumex::embedded {
extern const std::string_view js_deliver_call;
}  // namespace lumex::embedded

namespace lumex::bridge {

namespace {

// The call that hands a delivery to the page (js/deliver_call.js), cut at its two slots once, so
// that each delivery is four appends.
struct DeliverCall {
  std::string_view before_token, before_text, after_text;
};

DeliverCall cut_deliver_call(std::string_view call) {
  constexpr std::string_view kToken = "__LUMEX_RENDER_TOKEN__";
  constexpr std::string_view kText = "__LUMEX_RENDER_TEXT__";
  while (!call.empty() && (call.back() == '\n' || call.back() == ' ')) call.remove_suffix(1);
  const auto token = call.find(kToken);
  // The search starts at the token slot, so the text slot must come after it; the cuts rely on
  // both being present.
  const auto text = call.find(kText, token);
  return {call.substr(0, token), call.substr(token + kToken.size(), text - token - kToken.size()),
          call.substr(text + kText.size())};
}

// The pieces are views into the embedded text, not copies, and are cut during static
// initialisation, so that text must be set by then.
const DeliverCall kDeliverCall = cut_deliver_call(embedded::js_deliver_call);

void append_number(std::string& out, std::uint64_t value) {
  // The largest 64-bit value has 20 digits, so to_chars cannot run out of room here.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

std::string head(char kind, std::uint32_t callback, std::uint32_t index) {
  // Kind 'C', callback 7 and index 3 give "C7,3".
  std::string s(1, kind);
  append_number(s, callback);
  s += ',';
  append_number(s, index);
  return s;
}

}  // namespace

std::string listen_delivery(std::string_view event, EventId id, const EventTarget& target,
                            std::uint32_t handler) {
  return "L" + to_json_text(Json{{"event", std::string(event)},
                                 {"id", id},
                                 {"target", to_json(target)},
                                 {"handler", handler}});
}

std::string event_delivery(std::string_view event, std::string_view payload_json,
                           const std::vector<EventId>& ids) {
  std::string s;
  // Eleven per id covers ten digits and a comma; a low estimate would only cost a reallocation.
  s.reserve(payload_json.size() + event.size() + 4 + ids.size() * 11);
  s += 'E';
  // Ids 3 and 8, event "tick" and payload 1 give "E3,8", "tick" and "1", parted by line feeds. One
  // text thus serves several listeners without repeating the payload.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) s += ',';
    append_number(s, ids[i]);
  }
  s += '\n';
  s += event;  // letters, digits and "-/:_" only: never a line feed
  s += '\n';
  s += payload_json;
  return s;
}

std::string channel_message_delivery(std::uint32_t callback, std::uint32_t index,
                                     std::string_view message_json) {
  std::string s = head('C', callback, index);
  s.reserve(s.size() + 2 + message_json.size());
  s += ":j";
  s += message_json;
  return s;
}

std::string channel_bytes_delivery(std::uint32_t callback, std::uint32_t index,
                                   std::span<const std::uint8_t> bytes) {
  std::string s = head('C', callback, index);
  // A byte takes at most three digits and a comma: 1 and 255 become ":a[1,255]", and no bytes give
  // ":a[]".
  s.reserve(s.size() + 4 + bytes.size() * 4);
  s += ":a[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) s += ',';
    append_number(s, bytes[i]);
  }
  s += ']';
  return s;
}

std::string channel_fetch_delivery(std::uint32_t callback, std::uint32_t index,
                                   std::uint32_t data_id) {
  std::string s = head('F', callback, index);
  s += ',';
  append_number(s, data_id);
  return s;
}

std::string channel_end_delivery(std::uint32_t callback, std::uint32_t sent) {
  // The sent value takes the place the other channel texts use for the index.
  return head('Z', callback, sent);
}

std::string answer_delivery(std::uint32_t callback, std::uint32_t error,
                            std::string_view reply_line) {
  std::string text;
  append_answer(text, callback, error, reply_line);
  return text;
}

void append_answer(std::string& out, std::uint32_t callback, std::uint32_t error,
                   std::string_view reply_line) {
  // The first character of the line only selects the callback and is then cut off: with callback 5
  // and error 6, "1true" becomes "5:true", while any other first character picks 6. The line must
  // not be empty, as substr(1) would throw.
  out += std::to_string(reply_line.starts_with('1') ? callback : error);
  out += ':';
  out += reply_line.substr(1);
}

std::string bridge_delivery_script(std::string_view token, std::string_view text) {
  // The token is the bridge world's own hexadecimal text; the delivery travels as a string
  // literal, so nothing in it is run as script in either world.
  std::string s;
  s.reserve(text.size() + token.size() + 64);
  s += kDeliverCall.before_token;
  s += token;
  s += kDeliverCall.before_text;
  // Writing the text as JSON adds the quotes and escapes quotes, backslashes and line feeds, which
  // keeps the separators of an event text intact inside the literal.
  s += to_json_text(Json(std::string(text)));
  s += kDeliverCall.after_text;
  return s;
}

}  // namespace lumex::bridge
