/*
 * Carries the outcome of an operation that can fail as a return value, so callers test it with
 * ok() or bool before reading the value or the error. The general template keeps both alternatives
 * in one variant; the void form has no value to keep and pairs an Error with a flag.
 */
#pragma once
// Errors as values: a Result holds either a value or an Error with its message.

#include <string>
#include <utility>
#include <variant>

namespace lumex {

struct Error {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  // Moves the value out, so a move-only T can leave through std::move(result).value(). Like the
  // other overloads, it throws std::bad_variant_access when an Error is held.
  T&& value() && { return std::get<T>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error)
      : error_(std::move(error)), ok_(false) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // After success this is an Error with an empty message; the general template throws there
  // instead.
  const Error& error() const { return error_; }

 private:
  Error error_;
  bool ok_ = true;
};

}  // namespace lumex
