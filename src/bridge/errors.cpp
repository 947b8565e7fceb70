/*
 * Composes the error texts that calls are rejected with, keeping their wording in one place.
 * Nearly all are joined by one helper from fixed words and the caller's values, which are inserted
 * as given, without escaping or shortening. Some results are complete messages, while others are
 * details meant to be passed on to invalid_args(). Nothing here checks a condition: the caller has
 * already found the failure.
 */
#include "bridge/errors.h"

#include "access/access_state.h"

namespace lumex::bridge::errors {

namespace {
// Adds up the sizes first so that the text is built with one allocation. The parts are only views,
// but temporaries such as std::to_string() results live until the call returns, so callers may
// pass them directly.
std::string concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (auto p : parts) size += p.size();
  std::string out;
  out.reserve(size);
  for (auto p : parts) out += p;
  return out;
}
}  // namespace

// The access code owns this wording, so a refusal reads the same wherever it is produced.
std::string not_allowed(std::string_view key) { return access::refusal_text(key); }
std::string plugin_not_found(std::string_view family) {
  return concat({"plugin ", family, " not found"});
}
std::string command_not_found(std::string_view name) {
  return concat({"Command ", name, " not found"});
}

// Puts the frame around a bare detail. Key "width", command "resize" and the detail from
// invalid_type("null", "u32") give: invalid args `width` for command `resize`: invalid type: null,
// expected u32.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
  return concat({"invalid args `", key, "` for command `", command, "`: ", detail});
}
// Takes the command before the key, the reverse of invalid_args(). Both are string views, so the
// compiler does not notice a swap.
std::string missing_key(std::string_view command, std::string_view key) {
  return concat({"command ", command, " missing required key ", key});
}
std::string bytes_payload(std::string_view command, std::string_view key) {
  return concat({"command ", command, " expected a value for key ", key,
                 " but the IPC call used a bytes payload"});
}
std::string unnamed_argument(std::string_view command) {
  return concat({"command ", command, " has an argument with no name with a non-optional value"});
}
std::string invalid_type(std::string_view found_kind, std::string_view expected) {
  return concat({"invalid type: ", found_kind, ", expected ", expected});
}
std::string invalid_value(std::string_view found_kind, std::string_view expected) {
  return concat({"invalid value: ", found_kind, ", expected ", expected});
}

std::string window_not_found(std::string_view label) {
  return concat({"window not found: ", label});
}
std::string webview_not_found(std::string_view label) {
  return concat({"webview not found: ", label});
}

std::string resource_not_found(std::uint64_t rid) {
  return concat({"resource not found: ", std::to_string(rid)});
}
// The found kind comes before the wanted one; swapping them would turn the message's meaning
// around.
std::string wrong_resource_kind(std::uint64_t rid, std::string_view found,
                                std::string_view wanted) {
  return concat({"resource ", std::to_string(rid), " is a ", found, ", not a ", wanted});
}

std::string image_decoding_unsupported(std::string_view command) {
  return concat(
      {"image ", command, " is supported only when the build includes PNG or ICO image decoding"});
}
// Both bounds are inclusive. The sides are 64-bit, so an oversized request is shown with the
// number it asked for: 0 by 16 with a maximum of 1024 reads "image size 0x16 is out of range: each
// side must be 1 to 1024".
std::string image_size_out_of_range(std::uint64_t width, std::uint64_t height, std::uint32_t max) {
  return concat({"image size ", std::to_string(width), "x", std::to_string(height),
                 " is out of range: each side must be 1 to ", std::to_string(max)});
}
// The needed length is four bytes per pixel, so a 2 by 2 image needs 16. The product is 64-bit and
// wraps beyond that, so the figure is right only for sides that were range-checked beforehand.
std::string image_length_mismatch(std::size_t length, std::uint64_t width, std::uint64_t height) {
  return concat({"rgba holds ", std::to_string(length), " bytes, but a ", std::to_string(width),
                 "x", std::to_string(height), " image needs ", std::to_string(width * height * 4)});
}

std::string invalid_accelerator(std::string_view text) {
  return concat({"invalid accelerator: \"", text, "\""});
}
std::string unknown_menu_kind(std::string_view kind) {
  return concat({"unknown menu kind: ", kind});
}
std::string unknown_predefined_item(std::string_view item) {
  return concat({"unknown predefined menu item: ", item});
}
std::string menu_not_container(std::string_view kind) {
  return concat({"a ", kind, " holds no items"});
}
// The count is the number of items in the menu, not the highest position.
std::string menu_position_out_of_range(std::size_t position, std::size_t count) {
  return concat({"position ", std::to_string(position), " is out of range: the menu has ",
                 std::to_string(count), " items"});
}
std::string menu_kind_lacks(std::string_view kind, std::string_view property) {
  return concat({"a ", kind, " has no ", property});
}
std::string menu_kind_mismatch(std::uint64_t rid, std::string_view actual, std::string_view named) {
  return concat({"resource ", std::to_string(rid), " is a ", actual, ", not a ", named});
}

// The dispatcher passes an exception's own text here, or "unknown" when the thrown object is not a
// std::exception.
std::string internal_failure(std::string_view what) { return concat({"internal error: ", what}); }

std::string invalid_message_field(std::string_view field) {
  return concat({kInvalidMessage, ": ", field});
}
std::string invalid_id_header(std::string_view name) {
  return concat({"missing or invalid ", name, " header"});
}
std::string missing_field(std::string_view field) {
  return concat({"missing field `", field, "`"});
}
// The accepted names are literal text, so a change to the target kinds must be repeated here by
// hand.
std::string unknown_target_kind(std::string_view kind) {
  return concat({"unknown variant `", kind,
                 "`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, "
                 "`WebviewWindow`"});
}
// The web views come as one ready text; a caller with several labels has to join them first.
std::string event_not_delivered(std::string_view event, std::string_view webviews) {
  return concat({"failed to deliver event ", event, " to web view ", webviews});
}
std::string channel_not_delivered(std::string_view webview) {
  return concat({"failed to send a channel message to web view ", webview});
}
std::string base_directory_unavailable(std::uint64_t directory) {
  return concat({"unknown path: base directory ", std::to_string(directory), " is not available"});
}

}  // namespace lumex::bridge::errors
