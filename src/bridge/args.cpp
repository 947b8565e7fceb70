/*
 * Reads typed arguments out of a command's payload and words the errors for those that do not fit.
 * A lookup by key first finds the JSON member, then a to_* function checks and converts it, and a
 * failure is reported with the command and key. Binary values inside the JSON are turned into
 * plain lists on the way, except through required_bytes, which hands them out as they are.
 */
#include "bridge/args.h"

#include <charconv>
#include <limits>

#include "bridge/command_family.h"
#include "bridge/errors.h"

namespace lumex::bridge {

namespace {

std::string quoted(std::string_view prefix, std::string_view inner) {
  std::string out(prefix);
  out += '`';
  out += inner;
  out += '`';
  return out;
}

// Gives the shortest text that reads back as the same double, so 0.1 stays "0.1" and 1.0 becomes
// "1".
std::string shortest(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "NaN";
  return std::string(buffer, end);
}

// For a value of the wrong kind, such as a string where a number is expected; value_error is for a
// number of the right kind that is out of range, such as -1 for an unsigned type.
Error type_error(const Json& found, std::string_view expected) {
  return Error{errors::invalid_type(describe_value(found), expected)};
}
Error value_error(const Json& found, std::string_view expected) {
  return Error{errors::invalid_value(describe_value(found), expected)};
}

// Searches nested arrays and objects too, and lets as_lists avoid a copy when there is nothing to
// convert.
bool holds_binary(const Json& value) {
  if (value.is_binary()) return true;
  if (value.is_array() || value.is_object()) {
    for (const Json& item : value) {
      if (holds_binary(item)) return true;
    }
  }
  return false;
}

// Every binary value in `value` as the list of its byte values.
void binary_to_lists(Json& value) {
  if (value.is_binary()) {
    const auto& bytes = value.get_binary();
    Json list = Json::array();
    auto& items = list.get_ref<Json::array_t&>();
    items.reserve(bytes.size());
    for (const std::uint8_t byte : bytes) items.emplace_back(std::uint64_t{byte});
    // Replaced only after the loop, because `bytes` refers to storage inside `value`.
    value = std::move(list);
  } else if (value.is_array() || value.is_object()) {
    for (Json& item : value) binary_to_lists(item);
  }
}

}  // namespace

std::string describe_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return quoted("boolean ", value.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer:
      return quoted("integer ", std::to_string(value.get<std::int64_t>()));
    case Json::value_t::number_unsigned:
      return quoted("integer ", std::to_string(value.get<std::uint64_t>()));
    case Json::value_t::number_float:
      return quoted("floating point ", shortest(value.get<double>()));
    case Json::value_t::string:
      // The dump adds the quotes and escapes. The replace handler puts a substitute character
      // where the text is not valid UTF-8; the default handler would throw while an error is being
      // worded.
      return "string " + Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
    case Json::value_t::binary:
      return "sequence";
    default:
      return "map";
  }
}

Result<std::string> to_string(const Json& v, std::string_view expected) {
  if (!v.is_string()) return type_error(v, expected);
  return v.get<std::string>();
}

Result<bool> to_bool(const Json& v) {
  if (!v.is_boolean()) return type_error(v, expect::kBoolean);
  return v.get<bool>();
}

Result<std::uint64_t> to_u64(const Json& v) {
  // Tested first because is_number_integer() is true for unsigned numbers as well; below this line
  // the number is stored as signed. A float such as 5.0 is a type error, even though it is whole.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    auto n = v.get<std::int64_t>();
    if (n < 0) return value_error(v, expect::kU64);
    return static_cast<std::uint64_t>(n);
  }
  return type_error(v, expect::kU64);
}

Result<std::uint32_t> to_u32(const Json& v) {
  if (!v.is_number_integer()) return type_error(v, expect::kU32);  // covers unsigned too
  // Each storage form is compared in its own type, so nothing wraps before the check: 4294967295
  // fits, while 4294967296 and -1 are value errors.
  bool fits = v.is_number_unsigned()
                  ? v.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()
                  : v.get<std::int64_t>() >= 0 &&
                        v.get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max();
  if (!fits) return value_error(v, expect::kU32);
  return static_cast<std::uint32_t>(v.get<std::uint64_t>());
}

Result<std::int64_t> to_i64(const Json& v) {
  if (v.is_number_unsigned()) {
    // Without this check 9223372036854775808, one above the largest signed value, would turn
    // negative in the cast.
    if (v.get<std::uint64_t>() >
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return value_error(v, expect::kI64);
    }
    return static_cast<std::int64_t>(v.get<std::uint64_t>());
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return type_error(v, expect::kI64);
}

Result<double> to_f64(const Json& v) {
  // Integers are accepted too; beyond 2^53 they may be rounded to the nearest double.
  if (!v.is_number()) return type_error(v, expect::kF64);
  return v.get<double>();
}

Result<std::vector<std::string>> to_strings(const Json& v) {
  if (!v.is_array()) return type_error(v, expect::kSequence);
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const Json& item : v) {
    auto s = to_string(item);
    // The first item that is not a string ends the conversion, and its error does not say which
    // position it had.
    if (!s) return s.error();
    out.push_back(std::move(s).value());
  }
  return out;
}

Args::Args(const CommandCall& call) : command_(call.command), payload_(call.payload) {}

const Json* Args::as_lists(const Json& member) const {
  if (!holds_binary(member)) return &member;
  // The payload stays unchanged: the converted copy is kept in lists_, so the returned pointer
  // does not refer to a local. Each call for a member holding binary adds another copy.
  binary_to_lists(lists_.emplace_back(member));
  return &lists_.back();
}

Result<const Json*> Args::required_bytes(std::string_view key) const {
  const Json* body = std::get_if<Json>(&payload_);
  // The payload is raw bytes rather than JSON, so no key can be looked up in it.
  if (body == nullptr) return error(key, errors::bytes_payload(command_, key));
  if (body->is_object()) {
    auto it = body->find(key);
    // A member that is null counts as present here, and the conversion that follows decides about
    // it.
    if (it != body->end()) return &*it;
  }
  return error(key, errors::missing_key(command_, key));
}

Result<const Json*> Args::required(std::string_view key) const {
  auto member = required_bytes(key);
  if (!member) return member;
  return as_lists(**member);
}

Result<const Json*> Args::optional(std::string_view key) const {
  const Json* body = std::get_if<Json>(&payload_);
  if (body == nullptr) return error(key, errors::bytes_payload(command_, key));
  if (body->is_object()) {
    auto it = body->find(key);
    // A missing key, a null member and a JSON body that is not an object all give a null pointer,
    // which is a success; only a raw bytes payload is an error.
    if (it != body->end() && !it->is_null()) return as_lists(*it);
  }
  return static_cast<const Json*>(nullptr);
}

Result<std::string> Args::string(std::string_view key, std::string_view expected) const {
  auto member = required(key);
  if (!member) return member.error();
  return frame(key, to_string(**member, expected));
}

Result<std::optional<std::string>> Args::optional_string(std::string_view key) const {
  return get_optional<std::string>(key, [](const Json& v) { return to_string(v); });
}

Result<Json> Args::json(std::string_view key) const {
  auto member = required(key);
  if (!member) return member.error();
  // Returns a copy of the member, which does not depend on the payload or on lists_.
  return **member;
}

Error Args::error(std::string_view key, std::string_view detail) const {
  return Error{errors::invalid_args(key, command_, detail)};
}

}  // namespace lumex::bridge
