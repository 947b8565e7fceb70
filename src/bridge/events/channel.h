#pragma once
// Channels: ordered streams of indexed messages from a native command to one page callback, and
// the process-wide table of large messages waiting for the page to fetch them.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "bridge/command_key.h"
#include "bridge/page_call.h"
#include "bridge/page_names.h"
#include "bridge/port_names.h"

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

// Bodies of large channel messages until the page fetches them. One table per process; each body
// belongs to the web view and page load that the channel was made for: only a call from that web
// view may fetch it, a new page load drops it, and an unfetched body expires.
class ChannelDataStore {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kLifetime = std::chrono::seconds(60);

  static ChannelDataStore& instance();
  // The current page load of a web view (0 until its first commit).
  std::uint64_t page_load(const WebviewPort* webview) const;
  // The web view's main frame committed a new document: drops its bodies.
  void page_committed(const WebviewPort* webview);
  // Keeps the body; nothing when that page load is over already.
  std::optional<std::uint32_t> store(Payload body, const WebviewPort* webview,
                                     std::uint64_t page_load, Clock::time_point now = Clock::now());
  // Removes and returns the body, for a call from the web view that it belongs to.
  std::optional<Payload> take(std::uint32_t id, const WebviewPort* webview,
                              Clock::time_point now = Clock::now());
  std::size_t size() const;

 private:
  struct Impl;
  ChannelDataStore();
  std::unique_ptr<Impl> impl_;
};

// The native end of a page channel. Copies share one message counter; when the last copy goes,
// the page gets the end marker with the number of messages sent. Sending is thread-safe.
class Channel {
 public:
  Channel(std::shared_ptr<WebviewPort> webview, std::uint32_t callback);
  // Reads a channel argument; fails with the invalid-channel-value detail.
  static Result<Channel> from_arg(const Json& value, std::shared_ptr<WebviewPort> webview);

  std::uint32_t id() const;
  // Fails when the web view cannot take the script (gone, or its page is being replaced).
  Result<void> send_json(const Json& message);
  Result<void> send_bytes(Bytes message);

 private:
  struct State;
  Result<void> send_stored(std::uint32_t index, Payload body);
  std::shared_ptr<State> state_;
};

// The script that sends one message inline or through the fetch command, and the end marker.
std::string channel_inline_script(std::uint32_t callback, std::uint32_t index,
                                  std::string_view message_js);
std::string channel_fetch_script(std::uint32_t callback, std::uint32_t index,
                                 std::uint32_t data_id);
std::string channel_end_script(std::uint32_t callback, std::uint32_t sent);

}  // namespace lumex::bridge
