#pragma once
// Channels: ordered streams of indexed messages from a native command to one page callback, and
// the process-wide table of large messages waiting for the page to fetch them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backend/backend_fwd.h"
#include "base/json.h"
#include "base/result.h"
#include "bridge/command_key.h"
#include "bridge/page_call.h"
#include "bridge/page_names.h"

namespace lumex::bridge {

inline constexpr std::string_view kChannelPrefix = names::kChannelPrefix;
inline constexpr std::string_view kChannelFamily = names::kChannelFamily;

// Largest message sent inline in the delivery script; larger ones go through the fetch command.
inline constexpr std::size_t kMaxInlineJson = 8191;
inline constexpr std::size_t kMaxInlineBytes = 1023;

// Errors of the fetch command.
inline constexpr std::string_view kMissingChannelIdHeader = "missing channel id header";
inline constexpr std::string_view kInvalidChannelId = "invalid channel ID";
inline constexpr std::string_view kChannelDataNotFound = "data not found";

// Plain decimal digits within 32 bits (no sign, no spaces).
std::optional<std::uint32_t> parse_decimal_u32(std::string_view digits);

// The invalid-args detail for a value that is not of the "__CHANNEL__:<id>" form.
std::string invalid_channel_value(const Json& value);
// The callback identifier of a "__CHANNEL__:<id>" value; nothing for any other value.
std::optional<std::uint32_t> parse_channel_value(const Json& value);

class PageLoad;

// The native end of a page channel, bound to the page load that made it: its messages reach that
// document only, and large ones wait in that page load until it fetches them. Copies share one
// message counter; when the last copy goes, the page gets the end marker with the number of
// messages sent. Sending is thread-safe.
class Channel {
 public:
  Channel(const std::shared_ptr<PageLoad>& page, std::uint32_t callback);
  // Reads a channel argument; fails with the invalid-channel-value detail.
  static Result<Channel> from_arg(const Json& value, const std::shared_ptr<PageLoad>& page);

  std::uint32_t id() const;
  // Fails when the page load has ended (its document was replaced) or its web view is gone.
  Result<void> send_json(const Json& message);
  Result<void> send_bytes(Bytes message);

 private:
  struct State;
  Result<void> send(std::string delivery);
  Result<void> send_stored(std::uint32_t index, Payload body);
  std::shared_ptr<State> state_;
};

}  // namespace lumex::bridge
