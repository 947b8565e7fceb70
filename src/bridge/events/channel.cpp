#include "bridge/events/channel.h"

#include <charconv>
#include <map>
#include <mutex>

#include "bridge/errors.h"
#include "bridge/events/event_scripts.h"
#include "bridge/ports.h"

namespace lumex::bridge {

std::optional<std::uint32_t> parse_decimal_u32(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

namespace {

Result<void> evaluate(WebviewPort& webview, std::string script) {
  if (webview.evaluate(std::move(script))) return {};
  return Error{errors::channel_not_delivered(webview.label())};
}

}  // namespace

std::string invalid_channel_value(const Json& value) {
  std::string shown = value.is_string() ? value.get<std::string>() : json_text(value);
  return "invalid channel value `" + shown + "`, expected a string in the `" +
         std::string(kChannelPrefix) + "ID` format";
}

std::optional<std::uint32_t> parse_channel_value(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (!std::string_view(text).starts_with(kChannelPrefix)) return std::nullopt;
  return parse_decimal_u32(std::string_view(text).substr(kChannelPrefix.size()));
}

// ---- stored channel data ----

struct ChannelDataStore::Impl {
  struct Entry {
    Payload body;
    const WebviewPort* webview;
    Clock::time_point stored;
  };
  std::uint32_t next_id = 0;
  mutable std::mutex lock;
  std::map<std::uint32_t, Entry> bodies;
  std::map<const WebviewPort*, std::uint64_t> page_loads;

  void expire(Clock::time_point now) {
    std::erase_if(bodies, [now](const auto& item) { return now - item.second.stored > kLifetime; });
  }
  std::uint64_t page_load(const WebviewPort* webview) const {
    auto it = page_loads.find(webview);
    return it == page_loads.end() ? 0 : it->second;
  }
};

ChannelDataStore::ChannelDataStore() : impl_(std::make_unique<Impl>()) {}

ChannelDataStore& ChannelDataStore::instance() {
  static ChannelDataStore* store = new ChannelDataStore();  // lives until the process ends
  return *store;
}

std::uint64_t ChannelDataStore::page_load(const WebviewPort* webview) const {
  std::lock_guard guard(impl_->lock);
  return impl_->page_load(webview);
}

void ChannelDataStore::page_committed(const WebviewPort* webview) {
  std::lock_guard guard(impl_->lock);
  ++impl_->page_loads[webview];
  std::erase_if(impl_->bodies,
                [webview](const auto& item) { return item.second.webview == webview; });
}

std::optional<std::uint32_t> ChannelDataStore::store(Payload body, const WebviewPort* webview,
                                                     std::uint64_t page_load,
                                                     Clock::time_point now) {
  std::lock_guard guard(impl_->lock);
  impl_->expire(now);
  if (impl_->page_load(webview) != page_load) return std::nullopt;
  const std::uint32_t id = impl_->next_id++;
  impl_->bodies.insert_or_assign(id, Impl::Entry{std::move(body), webview, now});
  return id;
}

std::optional<Payload> ChannelDataStore::take(std::uint32_t id, const WebviewPort* webview,
                                              Clock::time_point now) {
  std::lock_guard guard(impl_->lock);
  impl_->expire(now);
  auto it = impl_->bodies.find(id);
  if (it == impl_->bodies.end() || it->second.webview != webview) return std::nullopt;
  Payload body = std::move(it->second.body);
  impl_->bodies.erase(it);
  return body;
}

std::size_t ChannelDataStore::size() const {
  std::lock_guard guard(impl_->lock);
  return impl_->bodies.size();
}

// ---- scripts ----

std::string channel_inline_script(std::uint32_t callback, std::uint32_t index,
                                  std::string_view message_js) {
  std::string s;
  s.reserve(message_js.size() + 96);
  s += "window.";
  s += names::kBridgeGlobal;
  s += ".runCallback(";
  s += std::to_string(callback);
  s += ", { message: ";
  s += message_js;
  s += ", index: ";
  s += std::to_string(index);
  s += " });";
  return s;
}

std::string channel_fetch_script(std::uint32_t callback, std::uint32_t index,
                                 std::uint32_t data_id) {
  // A failed fetch is reported to the console and the index is marked lost, so the page channel
  // skips it instead of holding every later message back.
  const std::string cb = std::to_string(callback);
  const std::string ix = std::to_string(index);
  return "(function () { var b = window." + std::string(names::kBridgeGlobal) + "; b.invoke('" +
         std::string(kChannelFetchKey) + "', null, { headers: { '" + std::string(kChannelIdHeader) +
         "': '" + std::to_string(data_id) + "' } }).then(function (response) { b.runCallback(" +
         cb + ", { message: response, index: " + ix +
         " }); }, function (error) { console.error(error);"
         " b.runCallback(" +
         cb + ", { lost: true, index: " + ix + " }); }); })();";
}

std::string channel_end_script(std::uint32_t callback, std::uint32_t sent) {
  return "window." + std::string(names::kBridgeGlobal) + ".runCallback(" +
         std::to_string(callback) + ", { end: true, index: " + std::to_string(sent) + " });";
}

// ---- the native channel ----

struct Channel::State {
  State(std::shared_ptr<WebviewPort> w, std::uint32_t cb)
      : webview(std::move(w)),
        callback(cb),
        page_load(ChannelDataStore::instance().page_load(webview.get())) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (webview) webview->evaluate(channel_end_script(callback, counter.load()));
  }

  std::shared_ptr<WebviewPort> webview;
  std::uint32_t callback;
  // The page load the channel was made for: its stored bodies belong to it.
  std::uint64_t page_load;
  std::atomic<std::uint32_t> counter{0};
};

Channel::Channel(std::shared_ptr<WebviewPort> webview, std::uint32_t callback)
    : state_(std::make_shared<State>(std::move(webview), callback)) {}

Result<Channel> Channel::from_arg(const Json& value, std::shared_ptr<WebviewPort> webview) {
  auto id = parse_channel_value(value);
  if (!id) return Error{invalid_channel_value(value)};
  return Channel(std::move(webview), *id);
}

std::uint32_t Channel::id() const { return state_->callback; }

Result<void> Channel::send_json(const Json& message) {
  std::uint32_t index = state_->counter.fetch_add(1);
  std::string text = json_text(message);
  if (text.size() <= kMaxInlineJson) {
    return evaluate(*state_->webview, channel_inline_script(state_->callback, index, text));
  }
  return send_stored(index, Payload(std::in_place_index<0>, message));
}

Result<void> Channel::send_bytes(Bytes message) {
  std::uint32_t index = state_->counter.fetch_add(1);
  if (message.size() <= kMaxInlineBytes) {
    std::string js = "new Uint8Array([";
    js.reserve(16 + message.size() * 4);
    char digits[4];
    for (std::size_t i = 0; i < message.size(); ++i) {
      if (i) js += ',';
      auto end = std::to_chars(digits, digits + sizeof digits, message[i]).ptr;
      js.append(digits, end);
    }
    js += "]).buffer";
    return evaluate(*state_->webview, channel_inline_script(state_->callback, index, js));
  }
  return send_stored(index, Payload(std::in_place_index<1>, std::move(message)));
}

Result<void> Channel::send_stored(std::uint32_t index, Payload body) {
  ChannelDataStore& store = ChannelDataStore::instance();
  const WebviewPort* webview = state_->webview.get();
  auto data_id = store.store(std::move(body), webview, state_->page_load);
  if (!data_id) return Error{"failed to send a channel message: the page has been replaced"};
  auto sent = evaluate(*state_->webview, channel_fetch_script(state_->callback, index, *data_id));
  // Nobody will fetch a body whose fetch script never ran.
  if (!sent) (void)store.take(*data_id, webview);
  return sent;
}

}  // namespace lumex::bridge
