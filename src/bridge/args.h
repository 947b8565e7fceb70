#pragma once
// Reading a command's arguments from the call's payload by their camel-case member names. Every
// failure comes back as the full page-visible text: the invalid-args frame around its detail.
//
// Bytes the page sent in a typed array or buffer come as binary JSON values (see
// bridge/transport.h). Every reader sees each of them as the JSON list of its byte values, just as
// if the page had written the numbers out: the same checks, the same error texts, the same JSON
// text wherever a member is passed on. Only required_bytes() hands them over as they are.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "bridge/page_call.h"

namespace lumex::bridge {

struct CommandCall;

// Expectation texts of the invalid-type detail, per argument type.
namespace expect {
inline constexpr std::string_view kString = "a string";
inline constexpr std::string_view kBorrowedString = "a borrowed string";
inline constexpr std::string_view kBoolean = "a boolean";
inline constexpr std::string_view kU32 = "u32";
inline constexpr std::string_view kU64 = "u64";
inline constexpr std::string_view kI64 = "i64";
inline constexpr std::string_view kF64 = "f64";
inline constexpr std::string_view kSequence = "a sequence";
inline constexpr std::string_view kMap = "a map";
}  // namespace expect

// How a JSON value is named in an invalid-type detail: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_value(const Json& value);

// Conversions of one JSON value; the error is the bare detail (no frame).
Result<std::string> to_string(const Json& v, std::string_view expected = expect::kString);
Result<bool> to_bool(const Json& v);
Result<std::uint32_t> to_u32(const Json& v);
Result<std::uint64_t> to_u64(const Json& v);
Result<std::int64_t> to_i64(const Json& v);
Result<double> to_f64(const Json& v);
Result<std::vector<std::string>> to_strings(const Json& v);

// The arguments of one call: the command name (for the frame) and its payload.
class Args {
 public:
  Args(std::string_view command, const Payload& payload) : command_(command), payload_(payload) {}
  explicit Args(const CommandCall& call);

  // The member `key` of a JSON object payload. Fails with the bytes-payload or missing-key text.
  Result<const Json*> required(std::string_view key) const;
  // Like required(), but a missing member or null is "none".
  Result<const Json*> optional(std::string_view key) const;
  // Like required(), but bytes sent as a typed array or buffer stay one binary value, for a reader
  // that takes a list of numbers 0 to 255 and bytes alike.
  Result<const Json*> required_bytes(std::string_view key) const;

  // Reads a required member with a conversion; failures are framed for this key and command.
  template <class T>
  Result<T> get(std::string_view key, Result<T> (*convert)(const Json&)) const {
    auto member = required(key);
    if (!member) return member.error();
    return frame(key, convert(**member));
  }
  // Reads an optional member (missing or null: std::nullopt) with a conversion.
  template <class T>
  Result<std::optional<T>> get_optional(std::string_view key,
                                        Result<T> (*convert)(const Json&)) const {
    auto member = optional(key);
    if (!member) return member.error();
    if (*member == nullptr) return std::optional<T>{};
    auto value = frame(key, convert(**member));
    if (!value) return value.error();
    return std::optional<T>{std::move(value).value()};
  }

  Result<std::string> string(std::string_view key,
                             std::string_view expected = expect::kString) const;
  Result<std::optional<std::string>> optional_string(std::string_view key) const;
  Result<bool> boolean(std::string_view key) const { return get(key, &to_bool); }
  Result<std::uint32_t> u32(std::string_view key) const { return get(key, &to_u32); }
  Result<std::uint64_t> u64(std::string_view key) const { return get(key, &to_u64); }
  Result<double> f64(std::string_view key) const { return get(key, &to_f64); }
  Result<std::vector<std::string>> strings(std::string_view key) const {
    return get(key, &to_strings);
  }
  // Any JSON value, required.
  Result<Json> json(std::string_view key) const;

  // Wraps a detail in the invalid-args frame for this command and `key`.
  Error error(std::string_view key, std::string_view detail) const;

  std::string_view command() const { return command_; }

 private:
  template <class T>
  Result<T> frame(std::string_view key, Result<T> value) const {
    if (!value) return error(key, value.error().message);
    return value;
  }
  // The member as the readers see it: itself, or a copy with every binary value as a list.
  const Json* as_lists(const Json& member) const;

  std::string_view command_;
  const Payload& payload_;
  // Those copies, kept as long as the readers' pointers to them.
  mutable std::deque<Json> lists_;
};

}  // namespace lumex::bridge
