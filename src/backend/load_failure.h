#pragma once
// The page shown in place of a page that failed to load: the application's name and mark, what
// failed in plain words, and a Retry button. The engine's own error text is never shown. The
// window retries by itself when the network comes back and on a backoff schedule.

#include <chrono>
#include <string>
#include <string_view>

namespace lumex::backend {

enum class LoadFailureKind {
  HostNotFound,   // the name did not resolve
  CannotConnect,  // refused, unreachable, reset
  TimedOut,
  NotSecure,  // a certificate the engine does not trust
  Other,
};

struct LoadFailure {
  std::string app_name;
  std::string mark_uri;  // a data: URI of the application's icon, or empty
  std::string address;   // the address that failed
  LoadFailureKind kind = LoadFailureKind::Other;
};

// The sentence that says what failed.
std::string load_failure_text(const LoadFailure& failure);

// The whole page (HTML). Its Retry button reloads, which loads the failed address again.
std::string load_failure_page(const LoadFailure& failure);

// The delay before automatic retry number `attempt` (1, 2, ...): 2 s, doubling, at most 60 s.
std::chrono::seconds retry_delay(int attempt);

}  // namespace lumex::backend
