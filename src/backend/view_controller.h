#pragma once
// The life of one web view's page, decided once for every back-end: what the window shows when a
// load fails and when it tries again, what it does when the engine's web or network process ends,
// and when the progress line shows. The back-end reports what its engine says (a load started,
// committed, finished or failed; a process ended; the network came back; a timer it was asked to
// run is due) and carries out what the controller answers through ViewActions. Nothing here
// reads a clock or starts a timer itself, so every sequence can be played in a test.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "backend/crash_policy.h"
#include "backend/load_failure.h"
#include "base/url.h"

namespace lumex::backend {

// The timers a view runs for its controller; starting one that runs already starts it afresh.
enum class ViewTimer {
  Retry,     // load the failed address again
  Reload,    // load the page again once the "stopped" page is on screen
  Progress,  // the load has run long enough to show the progress line
};

// What the back-end does for its view's controller.
class ViewActions {
 public:
  virtual ~ViewActions() = default;
  // Shows a page of the window's own (`html`) in place of the page at `address`, as that address,
  // so Reload and the page's own button load the address again.
  virtual void show_own_page(const std::string& html, const std::string& address) = 0;
  virtual void load(const std::string& address) = 0;
  virtual void start_timer(ViewTimer timer, std::chrono::milliseconds delay) = 0;
  virtual void stop_timer(ViewTimer timer) = 0;
  virtual void show_progress(bool shown) = 0;
  // A new document is on screen: what the document before it held goes (Host::page_committed).
  virtual void page_committed() = 0;
  // The document is gone with no successor yet: what it held goes (Host::page_ended).
  virtual void page_ended() = 0;
};

class ViewController {
 public:
  using Clock = std::chrono::steady_clock;

  struct Setup {
    std::string app_name;             // named on the window's own pages
    std::string mark_uri;             // the application's icon as a data: URI, or empty
    std::optional<Url> app_location;  // the application's own pages lie under it
    std::function<Clock::time_point()> now = Clock::now;
  };

  ViewController(Setup setup, ViewActions& actions);

  // A load of `address` started (the view's address as the engine reports it then).
  void load_started(std::string_view address);
  void load_committed();
  void load_finished();
  // A load of `address` failed in a way worth showing (not stopped, not turned into a download).
  void load_failed(std::string_view address, LoadFailureKind kind,
                   CertificateFault fault = CertificateFault::Other);
  // The web process of the page at `address` ended on its own (a crash, or the engine's memory
  // limit).
  void web_process_ended(std::string_view address, bool out_of_memory);
  // The engine's network process ended; the page at `address` has lost its storage and its
  // connections with it.
  void network_process_ended(std::string_view address);
  // The network became available again.
  void network_back();
  void timer_due(ViewTimer timer);

  // False from the end of the page's process until its next document commits: no page can take a
  // key then, so the window acts on keys at once.
  bool page_alive() const { return page_alive_; }

 private:
  enum class OwnPage { None, Failure, Stopped };

  // The load the progress line stood for is over, or another started.
  void hide_progress();
  // Counts an end of one of the page's processes: whether the window loads the page again now.
  bool reload_now();
  void end_page(std::string_view address, bool out_of_memory, bool reloading);

  Setup setup_;
  ViewActions& actions_;
  OwnPage pending_ = OwnPage::None;  // an own page is loading
  OwnPage showing_ = OwnPage::None;  // an own page is on screen
  bool page_alive_ = true;

  // The failed load on screen: retried on a backoff schedule and when the network comes back,
  // unless no retry can help (a certificate the engine does not trust).
  std::string failed_address_;
  bool retries_by_itself_ = false;
  int attempts_ = 0;

  PageProcessEnds ends_;
  std::string reload_address_;  // loaded once the "stopped" page is on screen, when not waiting
};

}  // namespace lumex::backend
