#pragma once
// Scripts that the native side evaluates in a page for events.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/events/event_hub.h"
#include "bridge/page_names.h"

namespace lumex::bridge {

// Global names shared with the page scripts.
inline constexpr std::string_view kListenersFunction = names::kListenersFunction;
inline constexpr std::string_view kListenersObject = names::kListenersObject;

// JSON text that never fails: invalid UTF-8 in strings is replaced.
std::string json_text(const Json& value);

// Records listener `id` (target, handler) in the page's registry under `event`.
std::string listen_script(std::string_view event, EventId id, const EventTarget& target,
                          std::uint32_t handler);
// Calls the page's delivery function, if present, with the event and the listener ids.
std::string delivery_script(std::string_view event, std::string_view payload_json,
                            const std::vector<EventId>& ids);

}  // namespace lumex::bridge
