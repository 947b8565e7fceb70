/*
 * Delivers a stored message body to the page that asks for it. The id travels in a request header,
 * the body is taken from the calling page load, and the reply is JSON or raw bytes depending on
 * which of the two was stored.
 */
#include "bridge/families/channel_data_family.h"

#include <strings.h>

#include "bridge/events/channel.h"
#include "bridge/page_load.h"

namespace lumex::bridge {

namespace {

// Returns the first match, ignoring case, as a pointer into `headers`. Sizes are compared first,
// since strncasecmp alone would accept a longer key with the same beginning.
const std::string* find_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
      return &value;
    }
  }
  return nullptr;
}

void fetch(CommandCall& call) {
  const std::string* header = find_header(call.headers, kChannelIdHeader);
  if (!header) return std::move(call.answer).reject(std::string(kMissingChannelIdHeader));
  auto id = parse_decimal_u32(*header);
  if (!id) return std::move(call.answer).reject(std::string(kInvalidChannelId));
  // A call without a page is answered like an unknown id.
  auto body = call.page ? call.page->take_body(*id) : std::nullopt;
  if (!body) return std::move(call.answer).reject(std::string(kChannelDataNotFound));
  if (auto* json = std::get_if<Json>(&*body))
    return std::move(call.answer).resolve(std::move(*json));
  std::move(call.answer).resolve_bytes(std::get<Bytes>(std::move(*body)));
}

class ChannelDataFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return kChannelFamily; }
  bool handle(CommandCall& call, ShellServices&) override {
    if (call.command != "fetch") return false;
    fetch(call);
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandFamily> make_channel_data_family() {
  return std::make_unique<ChannelDataFamily>();
}

}  // namespace lumex::bridge
