#include "bridge/events/channel.h"

#include <atomic>
#include <charconv>

#include "backend/backend.h"
#include "bridge/delivery.h"
#include "bridge/errors.h"
#include "bridge/page_load.h"

namespace lumex::bridge {

// The digit check rules out signs, spaces and trailing text, which leaves overflow for from_chars
// to catch: 4294967295 parses, 4294967296 gives nothing. Leading zeros pass, so "007" is 7.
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

std::string invalid_channel_value(const Json& value) {
  std::string shown = value.is_string() ? value.get<std::string>() : to_json_text(value);
  return "invalid channel value `" + shown + "`, expected a string in the `" +
         std::string(kChannelPrefix) + "ID` format";
}

std::optional<std::uint32_t> parse_channel_value(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (!std::string_view(text).starts_with(kChannelPrefix)) return std::nullopt;
  return parse_decimal_u32(std::string_view(text).substr(kChannelPrefix.size()));
}

// ---- the native channel ----

struct Channel::State {
  State(const std::shared_ptr<PageLoad>& p, std::uint32_t cb) : page(p), callback(cb) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // Three messages take indexes 0, 1 and 2, so the end marker then carries 3. Once the page load
  // is gone, there is nobody to tell.
  ~State() {
    if (const auto live = page.lock())
      live->deliver(channel_end_delivery(callback, counter.load()));
  }

  // Not owned: a page load holds menus whose handlers hold channels back to it.
  std::weak_ptr<PageLoad> page;
  std::uint32_t callback;
  std::atomic<std::uint32_t> counter{0};
};

Channel::Channel(const std::shared_ptr<PageLoad>& page, std::uint32_t callback)
    : state_(std::make_shared<State>(page, callback)) {}

Result<Channel> Channel::from_arg(const Json& value, const std::shared_ptr<PageLoad>& page) {
  auto id = parse_channel_value(value);
  if (!id) return Error{invalid_channel_value(value)};
  return Channel(page, *id);
}

std::uint32_t Channel::id() const { return state_->callback; }

Result<void> Channel::send(std::string delivery) {
  const auto page = state_->page.lock();
  if (page != nullptr && page->deliver(std::move(delivery))) return {};
  const auto webview = page != nullptr ? page->webview() : nullptr;
  return Error{errors::channel_not_delivered(webview != nullptr ? webview->label() : "")};
}

Result<void> Channel::send_json(const Json& message) {
  const std::uint32_t index = state_->counter.fetch_add(1);
  std::string text = to_json_text(message);
  if (text.size() <= kMaxInlineJson) {
    return send(channel_message_delivery(state_->callback, index, text));
  }
  return send_stored(index, Payload(std::in_place_index<0>, message));
}

Result<void> Channel::send_bytes(Bytes message) {
  const std::uint32_t index = state_->counter.fetch_add(1);
  if (message.size() <= kMaxInlineBytes) {
    return send(channel_bytes_delivery(state_->callback, index, message));
  }
  return send_stored(index, Payload(std::in_place_index<1>, std::move(message)));
}

// The body is stored before the page hears its id, so a fetch cannot arrive ahead of it.
Result<void> Channel::send_stored(std::uint32_t index, Payload body) {
  const auto page = state_->page.lock();
  const auto data_id = page != nullptr ? page->store_body(std::move(body)) : std::nullopt;
  if (!data_id) return Error{"failed to send a channel message: the page has been replaced"};
  auto sent = send(channel_fetch_delivery(state_->callback, index, *data_id));
  // Nobody will fetch a body whose fetch delivery never went out.
  if (!sent) (void)page->take_body(*data_id);
  return sent;
}

}  // namespace lumex::bridge
