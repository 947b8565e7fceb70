#include "bridge/events/event_scripts.h"

namespace lumex::bridge {

std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string listen_script(std::string_view event, EventId id, const EventTarget& target,
                          std::uint32_t handler) {
  // Registry and entries have no prototype, so names such as "__proto__" or "constructor" are
  // plain keys and never reach Object.prototype.
  std::string s;
  s += "(function () { var own = Object.prototype.hasOwnProperty; var n = '";
  s += kListenersObject;
  s += "'; if (!own.call(window, n)) { Object.defineProperty(window, n, { value: "
       "Object.create(null),"
       " configurable: true }); } var r = window[n]; var e = ";
  s += json_text(Json(std::string(event)));
  s += "; if (!own.call(r, e)) { Object.defineProperty(r, e, { value: Object.create(null),"
       " configurable: true }); } Object.defineProperty(r[e], ";
  s += std::to_string(id);
  s += ", { value: { target: ";
  s += json_text(to_json(target));
  s += ", handlerId: ";
  s += std::to_string(handler);
  s += " }, configurable: true }); })();";
  return s;
}

std::string delivery_script(std::string_view event, std::string_view payload_json,
                            const std::vector<EventId>& ids) {
  // The name holds only letters, digits and "-/:_", so single quotes are safe around it.
  std::string s;
  s.reserve(payload_json.size() + event.size() + 160 + ids.size() * 11);
  s += "(function () { var f = window['";
  s += kListenersFunction;
  s += "']; if (typeof f === 'function') { f({ event: '";
  s += event;
  s += "', payload: ";
  s += payload_json;
  s += " }, [";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(ids[i]);
  }
  s += "]); } })();";
  return s;
}

}  // namespace lumex::bridge
