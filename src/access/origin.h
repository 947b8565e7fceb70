#pragma once
// Origin classification: is the calling page one of the application's own pages?

#include <array>
#include <optional>
#include <string_view>

#include "access/acl_entry.h"
#include "base/url.h"

namespace lumex::access {

// The shell's asset address (appres://localhost) and the custom schemes it serves to its web views.
inline constexpr std::string_view kAssetScheme = "appres";
inline constexpr std::string_view kAssetHost = "localhost";
inline constexpr std::array<std::string_view, 2> kShellSchemes = {"bridge", kAssetScheme};

// Local when the address (1) is on the shell's asset scheme with the same domain, (2) lies under
// `frontend_location` (same scheme, host and port, default ports counting as none), or (3) uses one
// of the shell's own custom schemes. Remote, carrying the address, otherwise. An address that does
// not parse is remote. Without a `frontend_location` the asset address is the base of (2).
Origin classify_origin(std::string_view page_url, const std::optional<Url>& frontend_location);

}  // namespace lumex::access
