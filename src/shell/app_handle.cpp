/*
 * Forwards events to the event hub of the runtime, which each handle keeps alive through its
 * shared pointer; the hub's result is returned unchanged.
 */
#include "shell/app_handle.h"

#include "bridge/events/event_hub.h"
#include "shell/runtime.h"

namespace lumex::shell {

Result<void> AppHandle::emit(std::string_view event, const Json& payload) const {
  return runtime_->events().emit(event, payload);
}

Result<void> AppHandle::emit_to(const bridge::EventTarget& target, std::string_view event,
                                const Json& payload) const {
  return runtime_->events().emit_to(target, event, payload);
}

}  // namespace lumex::shell
