#include "backend/view_controller.h"

#include <utility>

#include "backend/load_progress.h"

namespace lumex::backend {

ViewController::ViewController(Setup setup, ViewActions& actions)
    : setup_(std::move(setup)), actions_(actions) {}

void ViewController::hide_progress() {
  actions_.stop_timer(ViewTimer::Progress);
  actions_.show_progress(false);
}

void ViewController::load_started(std::string_view address) {
  hide_progress();
  if (shows_load_progress(address, setup_.app_location)) {
    actions_.start_timer(ViewTimer::Progress, kLoadProgressDelay);
  }
}

void ViewController::load_committed() {
  hide_progress();
  actions_.page_committed();
  page_alive_ = true;
  showing_ = std::exchange(pending_, OwnPage::None);
  switch (showing_) {
    case OwnPage::Failure:
      return;
    case OwnPage::Stopped:
      // The "stopped" page stays on screen while the page loads again, until that one commits.
      if (!reload_address_.empty()) actions_.start_timer(ViewTimer::Reload, {});
      break;
    case OwnPage::None:
      break;
  }
  // Not the failure page: whatever failed before is over.
  attempts_ = 0;
  actions_.stop_timer(ViewTimer::Retry);
}

void ViewController::load_finished() { hide_progress(); }

void ViewController::load_failed(std::string_view address, LoadFailureKind kind,
                                 CertificateFault fault) {
  failed_address_ = std::string(address);
  retries_by_itself_ = retries_by_itself(kind);
  pending_ = OwnPage::Failure;
  attempts_ += 1;
  if (retries_by_itself_) {
    actions_.start_timer(ViewTimer::Retry, retry_delay(attempts_));
  } else {
    actions_.stop_timer(ViewTimer::Retry);
  }
  const LoadFailure failure{setup_.app_name, setup_.mark_uri, failed_address_, kind, fault};
  actions_.show_own_page(load_failure_page(failure), failed_address_);
}

void ViewController::end_page(std::string_view address, bool out_of_memory, bool reloading) {
  page_alive_ = false;
  // What the dead page held natively (listeners, channels, resources, the close subscription)
  // goes now, as on a navigation: nothing of it can be answered any more.
  actions_.page_ended();
  reload_address_ = reloading ? std::string(address) : std::string();
  actions_.stop_timer(ViewTimer::Reload);
  pending_ = OwnPage::Stopped;
  const PageStopped stopped{setup_.app_name, setup_.mark_uri, out_of_memory, reloading};
  // The load starts a new web process for the view.
  actions_.show_own_page(page_stopped_page(stopped), std::string(address));
}

bool ViewController::reload_now() {
  return ends_.ended(setup_.now()) == PageProcessEnds::Response::ReloadNow;
}

void ViewController::web_process_ended(std::string_view address, bool out_of_memory) {
  end_page(address, out_of_memory, reload_now());
}

void ViewController::network_process_ended(std::string_view address) {
  // The engine starts a new network process, but the document on screen keeps its dead storage
  // and connections: its later writes would be lost. A fresh load of it gets working ones. The
  // window's own pages hold nothing and are left as they are.
  if (showing_ != OwnPage::None || pending_ != OwnPage::None) return;
  if (!reload_now()) {
    // Ending again and again: stop reloading, and say so, as for a web process that keeps ending.
    end_page(address, false, false);
    return;
  }
  actions_.load(std::string(address));
}

void ViewController::network_back() {
  if (showing_ != OwnPage::Failure || !retries_by_itself_) return;
  actions_.stop_timer(ViewTimer::Retry);
  actions_.load(failed_address_);
}

void ViewController::timer_due(ViewTimer timer) {
  switch (timer) {
    case ViewTimer::Retry:
      if (retries_by_itself_ && (showing_ == OwnPage::Failure || pending_ == OwnPage::Failure)) {
        actions_.load(failed_address_);
      }
      return;
    case ViewTimer::Reload:
      if (!reload_address_.empty()) actions_.load(std::exchange(reload_address_, {}));
      return;
    case ViewTimer::Progress:
      actions_.show_progress(true);
      return;
  }
}

}  // namespace lumex::backend
