#pragma once
// Every text of the bridge that a page can see, defined once. Texts with slots are functions.

#include <cstdint>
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

// A malformed call on either transport (the page's own transport script never sends one).
inline constexpr std::string_view kInvalidBridgePath = "invalid bridge path";
inline constexpr std::string_view kInvalidKeyEncoding = "invalid command key encoding";
inline constexpr std::string_view kInvalidJsonBody = "invalid JSON body";
inline constexpr std::string_view kInvalidMessage = "invalid bridge message";
std::string invalid_message_field(std::string_view field);
std::string invalid_id_header(std::string_view name);
inline constexpr std::string_view kBytesNotArray = "a bytes payload must be an array of numbers";
inline constexpr std::string_view kBytesOutOfRange =
    "a bytes payload must hold numbers from 0 to 255";
inline constexpr std::string_view kHeaderValuesNotStrings = "header values must be strings";
inline constexpr std::string_view kHeadersNotPairs = "headers must be pairs of strings";
inline constexpr std::string_view kHeadersWrongShape =
    "headers must be an object or a list of pairs";

// An event target argument that does not parse.
std::string missing_field(std::string_view field);
std::string unknown_target_kind(std::string_view kind);
// A delivery into web views that could not take a script.
std::string event_not_delivered(std::string_view event, std::string_view webviews);
std::string channel_not_delivered(std::string_view webview);

// path|resolve_directory with a base directory this system does not have.
std::string base_directory_unavailable(std::uint64_t directory);

// A handler released its call without answering; the call is rejected with this text so the page
// never waits forever.
inline constexpr std::string_view kForgottenAnswer =
    "internal error: the command finished without an answer";
// A handler failed in an unexpected way (an exception escaped it).
std::string internal_failure(std::string_view what);

}  // namespace lumex::bridge::errors
