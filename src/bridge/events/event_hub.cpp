#include "bridge/events/event_hub.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

#include "backend/backend.h"
#include "bridge/args.h"
#include "bridge/delivery.h"
#include "bridge/errors.h"
#include "bridge/page_names.h"

namespace lumex::bridge {

namespace {

std::atomic<EventId> g_next_event_id{0};

struct KindName {
  EventTarget::Kind kind;
  std::string_view name;
  bool labelled;
};
// Rows must stay in the order of the Kind enum, because kind_entry uses the enum value as an
// index: Window is value 3 and row 3.
constexpr std::array<KindName, 6> kKinds{{
    {EventTarget::Kind::Any, "Any", false},
    {EventTarget::Kind::AnyLabel, "AnyLabel", true},
    {EventTarget::Kind::App, "App", false},
    {EventTarget::Kind::Window, "Window", true},
    {EventTarget::Kind::Webview, "Webview", true},
    {EventTarget::Kind::WebviewWindow, "WebviewWindow", true},
}};

const KindName& kind_entry(EventTarget::Kind kind) {
  return kKinds[static_cast<std::size_t>(kind)];
}

}  // namespace

// Decodes one UTF-8 character at a time with the remaining length as the limit, so a sequence cut
// off at the end is rejected rather than read past. An empty name passes.
bool is_valid_event_name(std::string_view name) {
  const char* p = name.data();
  const char* end = p + name.size();
  while (p < end) {
    gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || c == 0) return false;
    if (!(g_unichar_isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_')) return false;
    p = g_utf8_next_char(p);
  }
  return true;
}

bool hears_emit_to(const EventTarget& listener, const EventTarget& emitted) {
  using Kind = EventTarget::Kind;
  if (listener.kind == Kind::Any || emitted.kind == Kind::Any) return true;
  if (listener.kind == Kind::AnyLabel || emitted.kind == Kind::AnyLabel) {
    // App carries no label, so it is never the other side of a label match.
    return listener.kind != Kind::App && emitted.kind != Kind::App &&
           listener.label == emitted.label;
  }
  return listener == emitted;
}

Json to_json(const EventTarget& target) {
  const KindName& k = kind_entry(target.kind);
  Json j = {{"kind", k.name}};
  if (k.labelled) j["label"] = target.label;
  return j;
}

// Kinds match by exact spelling. A label is read only for kinds that carry one:
// {"kind":"App","label":"x"} yields App with an empty label, so it still equals
// EventTarget::app().
Result<EventTarget> event_target_from_json(const Json& value) {
  if (!value.is_object()) {
    return Error{errors::invalid_type(describe_value(value), "internally tagged enum")};
  }
  auto kind = value.find("kind");
  if (kind == value.end()) return Error{errors::missing_field("kind")};
  if (!kind->is_string()) {
    return Error{errors::invalid_type(describe_value(*kind), "variant identifier")};
  }
  const std::string& name = kind->get_ref<const std::string&>();
  for (const KindName& k : kKinds) {
    if (k.name != name) continue;
    EventTarget target{k.kind, {}};
    if (k.labelled) {
      auto label = value.find("label");
      if (label == value.end()) return Error{errors::missing_field("label")};
      if (!label->is_string()) {
        return Error{errors::invalid_type(describe_value(*label), expect::kString)};
      }
      target.label = label->get<std::string>();
    }
    return target;
  }
  return Error{errors::unknown_target_kind(name)};
}

EventId EventHub::next_event_id() { return g_next_event_id.fetch_add(1); }

Result<EventId> EventHub::listen_page(PageLoad& page, std::string_view event, EventTarget target,
                                      std::uint32_t handler) {
  const EventId id = next_event_id();
  // The page gets its record first; if that fails, no listener is kept and the id is simply
  // skipped. The target may be moved only after the delivery has read it.
  if (!page.deliver(listen_delivery(event, id, target, handler))) {
    return Error{std::string(errors::kListenFailed)};
  }
  page.add_listener(event, PageListener{id, std::move(target), handler});
  return id;
}

Result<EventId> EventHub::listen(std::string_view event, EventTarget target,
                                 NativeHandler handler) {
  if (!is_valid_event_name(event))
    return Error{std::string(kEventNameEmitError) + std::string(event)};
  EventId id = next_event_id();
  std::lock_guard guard(lock_);
  native_.push_back({id, std::string(event), std::move(target),
                     std::make_shared<NativeHandler>(std::move(handler))});
  return id;
}

// An unknown id is ignored. An emission that has already copied its handlers can still call the
// removed one.
void EventHub::unlisten(EventId id) {
  std::lock_guard guard(lock_);
  std::erase_if(native_, [id](const NativeListener& l) { return l.id == id; });
}

Result<void> EventHub::emit(std::string_view event, const Json& payload) {
  return emit_impl(event, payload, nullptr);
}

Result<void> EventHub::emit_to(const EventTarget& target, std::string_view event,
                               const Json& payload) {
  if (target.kind == EventTarget::Kind::Any) return emit_impl(event, payload, nullptr);
  const TargetFilter filter = [&](const EventTarget& t) { return hears_emit_to(t, target); };
  return emit_impl(event, payload, &filter);
}

Result<void> EventHub::emit_filter(std::string_view event, const Json& payload,
                                   const TargetFilter& filter) {
  return emit_impl(event, payload, &filter);
}

Result<void> EventHub::emit_impl(std::string_view event, const Json& payload,
                                 const TargetFilter* filter) {
  if (!is_valid_event_name(event))
    return Error{std::string(kEventNameEmitError) + std::string(event)};
  auto passes = [filter](const EventTarget& t) {
    return t.kind == EventTarget::Kind::Any || !filter || (*filter)(t);
  };
  const std::string json = to_json_text(payload);

  std::vector<std::pair<EventId, std::shared_ptr<NativeHandler>>> natives;
  {
    std::lock_guard guard(lock_);
    for (const NativeListener& l : native_) {
      if (l.event == event && passes(l.target)) natives.emplace_back(l.id, l.handler);
    }
  }

  std::string failed;
  for (const auto& page : pages_.all()) {
    // A page that listens to the event gets it even when none of its listeners is selected,
    // so its listeners see one sequence of emissions.
    const auto ids = page->listeners(event, filter);
    if (!ids) continue;
    if (!page->deliver(event_delivery(event, json, *ids))) {
      const auto webview = page->webview();
      if (webview == nullptr) continue;  // gone with its window: nobody to tell
      failed += failed.empty() ? "" : ", ";
      failed += webview->label();
    }
  }
  for (auto& [id, handler] : natives) (*handler)(NativeEvent{event, id, json});

  if (!failed.empty()) {
    return Error{errors::event_not_delivered(event, failed)};
  }
  return {};
}

bool EventHub::has_page_listener(std::string_view event, const TargetFilter& filter) const {
  for (const auto& page : pages_.all()) {
    if (page->has_listener(event, filter)) return true;
  }
  return false;
}

}  // namespace lumex::bridge
