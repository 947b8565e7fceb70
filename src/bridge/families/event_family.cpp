/*
 * Connects the page's event commands to the event hub. Each command reads and checks its arguments
 * one at a time, rejects with the first error, and otherwise calls the hub or the page load and
 * resolves with the outcome. Listening yields an id, which the page hands back to stop listening;
 * the other commands resolve with null.
 */
#include "bridge/families/event_family.h"

#include "backend/backend.h"
#include "bridge/args.h"
#include "bridge/errors.h"
#include "bridge/events/event_hub.h"
#include "bridge/page_load.h"
#include "bridge/shell_services.h"

namespace lumex::bridge {

namespace {

// Checks the type first and the permitted form of the name second, so both faults are reported
// against the `event` argument.
Result<std::string> event_name(const Args& args) {
  auto name = args.string("event");
  if (!name) return name.error();
  if (!is_valid_event_name(*name)) return args.error("event", kEventNameArgDetail);
  return name;
}

Result<EventTarget> target(const Args& args) {
  auto value = args.required("target");
  if (!value) return value.error();
  // The pointer from `required` is dereferenced after the check above. A parse failure is reported
  // again through `args.error`, which ties its detail to `target`.
  auto parsed = event_target_from_json(**value);
  if (!parsed) return args.error("target", parsed.error().message);
  return parsed;
}

// The optional `payload` member: absent or null means null.
Result<Json> payload(const Args& args) {
  auto member = args.optional("payload");
  if (!member) return member.error();
  return *member == nullptr ? Json(nullptr) : **member;
}

void listen(CommandCall& call, ShellServices& host) {
  Args args(call);
  auto event = event_name(args);
  if (!event) return std::move(call.answer).reject(event.error().message);
  auto tgt = target(args);
  if (!tgt) return std::move(call.answer).reject(tgt.error().message);
  auto handler = args.u32("handler");
  if (!handler) return std::move(call.answer).reject(handler.error().message);
  // Tested after the arguments, so a malformed call gets its argument error even when there is no
  // page to register with.
  if (!call.page) return std::move(call.answer).reject(std::string(errors::kListenFailed));
  auto id = host.events().listen_page(*call.page, *event, std::move(tgt).value(), *handler);
  if (!id) return std::move(call.answer).reject(id.error().message);
  // This id is what `unlisten` expects as `eventId`.
  std::move(call.answer).resolve(*id);
}

void unlisten(CommandCall& call, ShellServices&) {
  Args args(call);
  auto event = event_name(args);
  if (!event) return std::move(call.answer).reject(event.error().message);
  auto id = args.u32("eventId");
  if (!id) return std::move(call.answer).reject(id.error().message);
  // The outcome of the removal is not examined: with valid arguments the call resolves with null,
  // with or without a page.
  if (call.page) call.page->remove_listener(*event, *id);
  std::move(call.answer).resolve(nullptr);
}

// Shared ending of `emit` and `emit_to`: a hub error becomes the rejection text, and success,
// which has no value, becomes null.
void answer_emit(CommandCall& call, const Result<void>& sent) {
  if (!sent) return std::move(call.answer).reject(sent.error().message);
  std::move(call.answer).resolve(nullptr);
}

void emit(CommandCall& call, ShellServices& host) {
  Args args(call);
  auto event = event_name(args);
  if (!event) return std::move(call.answer).reject(event.error().message);
  auto body = payload(args);
  if (!body) return std::move(call.answer).reject(body.error().message);
  answer_emit(call, host.events().emit(*event, *body));
}

// Reads the target before the event name, unlike `listen`, so a call with both wrong is rejected
// for its target.
void emit_to(CommandCall& call, ShellServices& host) {
  Args args(call);
  auto tgt = target(args);
  if (!tgt) return std::move(call.answer).reject(tgt.error().message);
  auto event = event_name(args);
  if (!event) return std::move(call.answer).reject(event.error().message);
  auto body = payload(args);
  if (!body) return std::move(call.answer).reject(body.error().message);
  answer_emit(call, host.events().emit_to(*tgt, *event, *body));
}

class EventFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return "event"; }
  bool handle(CommandCall& call, ShellServices& host) override {
    if (call.command == "listen") {
      listen(call, host);
    } else if (call.command == "unlisten") {
      unlisten(call, host);
    } else if (call.command == "emit") {
      emit(call, host);
    } else if (call.command == "emit_to") {
      emit_to(call, host);
    } else {
      // Nothing has been read or answered at this point, so the call remains open for the caller.
      return false;
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandFamily> make_event_family() { return std::make_unique<EventFamily>(); }

}  // namespace lumex::bridge
