#pragma once
// Splitting a command key: `plugin:<family>|<command>` names a platform command, any other key an
// application command.

#include <string_view>

#include "bridge/page_names.h"

namespace lumex::bridge {

inline constexpr std::string_view kPlatformPrefix = "plugin:";
// The channel-data fetch command: exempt from the access check.
inline constexpr std::string_view kChannelFetchKey = names::kChannelFetchKey;
// The extra header that carries the channel data identifier of a fetch.
inline constexpr std::string_view kChannelIdHeader = names::kChannelIdHeader;

struct CommandKey {
  bool platform = false;
  std::string_view family;   // platform keys only
  std::string_view command;  // platform: between the first "|" and the next (or empty); else key
};

constexpr CommandKey split_command_key(std::string_view key) {
  if (!key.starts_with(kPlatformPrefix)) return {false, {}, key};
  std::string_view rest = key.substr(kPlatformPrefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) return {true, rest, {}};
  std::string_view command = rest.substr(bar + 1);
  return {true, rest.substr(0, bar), command.substr(0, command.find('|'))};
}

}  // namespace lumex::bridge
