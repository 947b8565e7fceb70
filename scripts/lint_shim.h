// For clang-tidy 14 only (scripts/lint): its clang lacks the builtin that libstdc++ 12 needs for
// std::source_location, so the header declares nothing. This stand-in lets the code parse.
#pragma once
#if defined(__clang__) && !__has_builtin(__builtin_source_location)
#include <cstdint>
namespace std {
struct source_location {
  static constexpr source_location current() noexcept { return {}; }
  constexpr const char* file_name() const noexcept { return ""; }
  constexpr const char* function_name() const noexcept { return ""; }
  constexpr std::uint_least32_t line() const noexcept { return 0; }
  constexpr std::uint_least32_t column() const noexcept { return 0; }
};
}  // namespace std
#endif
