#pragma once
// Every text of the bridge that a page can see, defined once. Texts with slots are functions.

#include <string>
#include <string_view>

namespace lumex::bridge::errors {

// The access check refused the call.
std::string not_allowed(std::string_view key);
// The key names a platform family that is not registered.
std::string plugin_not_found(std::string_view family);
// The handler does not know the command (the command part of a platform key, or the whole key of
// an application key).
std::string command_not_found(std::string_view name);

// Argument errors: the frame, and the details it carries.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail);
std::string missing_key(std::string_view command, std::string_view key);
std::string bytes_payload(std::string_view command, std::string_view key);
std::string unnamed_argument(std::string_view command);
// "invalid type: <kind of found>, expected <expected>"
std::string invalid_type(std::string_view found_kind, std::string_view expected);
// "invalid value: <kind of found>, expected <expected>" (right type, value out of range)
std::string invalid_value(std::string_view found_kind, std::string_view expected);

// An unknown window or web-view label given to a window or web-view command.
std::string window_not_found(std::string_view label);
std::string webview_not_found(std::string_view label);

// A handler released its call without answering; the call is rejected with this text so the page
// never waits forever.
inline constexpr std::string_view kForgottenAnswer =
    "internal error: the command finished without an answer";
// A handler failed in an unexpected way (an exception escaped it).
std::string internal_failure(std::string_view what);

}  // namespace lumex::bridge::errors
