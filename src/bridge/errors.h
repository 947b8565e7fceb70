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
// A call over the size or nesting limit (kMaxCallBytes, kMaxJsonDepth: call_json.h checks that
// these name them).
inline constexpr std::string_view kCallTooLarge =
    "bridge call too large: the limit is 33554432 bytes";
inline constexpr std::string_view kCallTooDeep =
    "bridge call nested too deeply: the limit is 256 levels";
std::string invalid_message_field(std::string_view field);
std::string invalid_id_header(std::string_view name);
inline constexpr std::string_view kBytesNotArray = "a bytes payload must be an array of numbers";
inline constexpr std::string_view kBytesOutOfRange =
    "a bytes payload must hold numbers from 0 to 255";
// A body in parts whose lengths, placeholders and blocks do not fit together.
inline constexpr std::string_view kInvalidByteParts =
    "invalid bytes in the call: its parts do not match its placeholders";
inline constexpr std::string_view kHeaderValuesNotStrings = "header values must be strings";
inline constexpr std::string_view kHeadersNotPairs = "headers must be pairs of strings";
inline constexpr std::string_view kHeadersWrongShape =
    "headers must be an object or a list of pairs";

// An event target argument that does not parse.
std::string missing_field(std::string_view field);
std::string unknown_target_kind(std::string_view kind);
// A delivery into web views that could not take a script.
std::string event_not_delivered(std::string_view event, std::string_view webviews);
// A listen whose page has been replaced (or is being replaced) while the call was on its way.
inline constexpr std::string_view kListenFailed =
    "failed to register the event listener in the page";
std::string channel_not_delivered(std::string_view webview);

// path|resolve_directory with a base directory this system does not have.
std::string base_directory_unavailable(std::uint64_t directory);

// Resources (images, menus, menu items) named by the page.
std::string resource_not_found(std::uint64_t rid);
// A resource of another kind than the command needs ("menu 12 is not an image").
std::string wrong_resource_kind(std::uint64_t rid, std::string_view found, std::string_view wanted);

// Images.
std::string image_decoding_unsupported(std::string_view command);
// A width or height of zero or over the largest side.
std::string image_size_out_of_range(std::uint64_t width, std::uint64_t height, std::uint32_t max);
std::string image_length_mismatch(std::size_t length, std::uint64_t width, std::uint64_t height);

// Menus.
std::string invalid_accelerator(std::string_view text);
std::string unknown_menu_kind(std::string_view kind);
std::string unknown_predefined_item(std::string_view item);
std::string menu_not_container(std::string_view kind);
std::string menu_position_out_of_range(std::size_t position, std::size_t count);
// "a Menu has no text": the item kind lacks the property a command reads or changes.
std::string menu_kind_lacks(std::string_view kind, std::string_view property);
// The `kind` a command names differs from the kind of the item behind `rid`.
std::string menu_kind_mismatch(std::uint64_t rid, std::string_view actual, std::string_view named);
inline constexpr std::string_view kMenuInMenu = "a menu cannot be an item of another menu";
inline constexpr std::string_view kMenuContainsItself = "a menu cannot contain itself";
inline constexpr std::string_view kMenuItemNotInMenu = "the item is not in this menu";
inline constexpr std::string_view kMenuItemHasParent =
    "the item is already in a menu: remove it from there first";
inline constexpr std::string_view kMenuTooDeep = "a menu cannot nest more than 16 levels deep";
inline constexpr std::string_view kMenuTooLarge =
    "a menu cannot hold more than 256 items, counting the items of its submenus";
inline constexpr std::string_view kMenuItemOptions =
    "a menu item is a [rid, kind] reference or an item options object";

// Prefix of the page-side failure of a call whose payload cannot be serialised (a BigInt, a
// cycle); the engine's own message follows.
inline constexpr std::string_view kCallNotSent = "bridge call cannot be sent: ";

// A handler released its call without answering; the call is rejected with this text so the page
// never waits forever.
inline constexpr std::string_view kForgottenAnswer =
    "internal error: the command finished without an answer";
// A handler failed in an unexpected way (an exception escaped it).
std::string internal_failure(std::string_view what);

}  // namespace lumex::bridge::errors
