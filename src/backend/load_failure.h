#pragma once
// The page shown in place of a page that failed to load: the application's name and mark, what
// failed in plain words, and a Retry button. The page shown when the page's process ended is made
// in the same style. The engine's own error text is never shown. The window retries by itself
// when the network comes back and on a backoff schedule, except where no retry can help: a
// certificate the engine does not trust is tried again only when the user chooses Retry.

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

// Why the engine did not trust a server's certificate.
enum class CertificateFault {
  UnknownIssuer,  // signed by no authority the system trusts, self-signed ones included
  Expired,
  NotYetValid,
  WrongHost,  // made out to another name
  Revoked,
  Insecure,  // signed with an algorithm no longer safe
  Other,
};

struct LoadFailure {
  std::string app_name;
  std::string mark_uri;  // a data: URI of the application's icon, or empty
  std::string address;   // the address that failed
  LoadFailureKind kind = LoadFailureKind::Other;
  CertificateFault certificate = CertificateFault::Other;  // for NotSecure
};

// Whether the window tries a failed load again by itself: not when the certificate was refused.
bool retries_by_itself(LoadFailureKind kind);

// The sentences that say what failed (and, for a refused certificate, why).
std::string load_failure_text(const LoadFailure& failure);

// The whole page (HTML). Its Retry button reloads, which loads the failed address again.
std::string load_failure_page(const LoadFailure& failure);

// The page shown when the process that ran the window's page ended (see crash_policy.h).
struct PageStopped {
  std::string app_name;
  std::string mark_uri;        // a data: URI of the application's icon, or empty
  bool out_of_memory = false;  // the engine stopped it at its memory limit; else it crashed
  bool reloading = false;      // the window loads the page again by itself; else it waits
};

// The sentence that says what happened ("<name> stopped unexpectedly.").
std::string page_stopped_text(const PageStopped& stopped);

// The whole page (HTML), with a Reload button that loads the page again.
std::string page_stopped_page(const PageStopped& stopped);

// The delay before automatic retry number `attempt` (1, 2, ...): 2 s, doubling, at most 60 s.
std::chrono::seconds retry_delay(int attempt);

}  // namespace lumex::backend
