#pragma once
// Origin classification: is the calling page one of the application's own pages?

#include <array>
#include <optional>
#include <string_view>

#include "access/acl_entry.h"
#include "base/url.h"

namespace lumex::access {

// The shell's own addresses: its custom schemes on the host "localhost" (appres://localhost is
// the asset address, bridge://localhost takes the page's calls).
inline constexpr std::string_view kAssetScheme = "appres";
inline constexpr std::string_view kShellHost = "localhost";
inline constexpr std::array<std::string_view, 2> kShellSchemes = {"bridge", kAssetScheme};

// Whether the address uses one of the shell's custom schemes.
bool on_shell_scheme(const Url& url);
// Whether the address is one of the shell's own: a shell scheme and an authority of exactly
// "localhost" as written (no user, password, port, other case or escapes). Any other address on
// those schemes is nothing of the shell's.
bool is_shell_address(std::string_view url);

// Local when the address (1) is one of the shell's own addresses (on its custom schemes nothing
// else is), or (2) lies under `frontend_location` (same scheme, host and port, default ports
// counting as none). Remote, carrying the address, otherwise. An address that does not parse is
// remote. Without a `frontend_location` the asset address is the base of (2).
Origin classify_origin(std::string_view page_url, const std::optional<Url>& frontend_location);

}  // namespace lumex::access
