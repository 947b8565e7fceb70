#pragma once
// Deliveries: what the native side sends into one document without the page asking (listen
// records, events, channel messages), as texts that the page's transport script reads
// (bridge/js/transport.js). Each goes through PageLoad::deliver(), which wraps it in
// bridge_delivery_script(): the bridge's script world of the document hands the text to the page
// only when the token is its own document's, so nothing meant for one page reaches the next.
//
// Texts (answers to calls start with a digit; deliveries with a letter):
//   id ":j" JSON                                answer of a message's call that came after its
//   id ":6" bytes in base64                     reply (the callback or error id the answer runs)
//   "L" JSON {event, id, target, handler}      record a page listener
//   "E" ids "\n" event "\n" payload JSON        run the listed listeners of the event
//   "C" callback "," index ":j" JSON            channel message
//   "C" callback "," index ":a" [bytes]         channel message of raw bytes (a JSON number list)
//   "F" callback "," index "," data id          channel message to fetch with the fetch command
//   "Z" callback "," messages sent              end of a channel

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "bridge/call_json.h"
#include "bridge/events/event_target.h"

namespace lumex::bridge {

std::string listen_delivery(std::string_view event, EventId id, const EventTarget& target,
                            std::uint32_t handler);
std::string event_delivery(std::string_view event, std::string_view payload_json,
                           const std::vector<EventId>& ids);
std::string channel_message_delivery(std::uint32_t callback, std::uint32_t index,
                                     std::string_view message_json);
std::string channel_bytes_delivery(std::uint32_t callback, std::uint32_t index,
                                   std::span<const std::uint8_t> bytes);
std::string channel_fetch_delivery(std::uint32_t callback, std::uint32_t index,
                                   std::uint32_t data_id);
std::string channel_end_delivery(std::uint32_t callback, std::uint32_t sent);

// The late answer of a call of a posted message, from its reply line (message_reply()):
// "<id>:<kind><data>", the id being `callback` for a result and `error` for an error.
std::string answer_delivery(std::uint32_t callback, std::uint32_t error,
                            std::string_view reply_line);
// Appends that same text to `out` (a reply's lines in the answer event's form are these texts).
void append_answer(std::string& out, std::uint32_t callback, std::uint32_t error,
                   std::string_view reply_line);

// The script evaluated in the bridge's script world that hands `text` to the page when `token`
// is the token of the document it runs in, and drops it otherwise.
std::string bridge_delivery_script(std::string_view token, std::string_view text);

}  // namespace lumex::bridge
