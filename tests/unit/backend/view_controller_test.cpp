// A web view's page life played as sequences of engine events against a fake clock: what the
// window shows, loads and times in answer.

#include "backend/view_controller.h"

#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

using std::chrono::seconds;

const char* timer_name(ViewTimer timer) {
  switch (timer) {
    case ViewTimer::Retry:
      return "Retry";
    case ViewTimer::Reload:
      return "Reload";
    case ViewTimer::Progress:
      return "Progress";
  }
  return "?";
}

// Writes each action as a line. The progress line's actions are left out unless a case is
// about them: every start and commit stops it.
struct Recorder final : ViewActions {
  std::vector<std::string> lines;
  bool with_progress = false;

  void show_own_page(const std::string& html, const std::string& address) override {
    const char* kind = html.find("id=\"failure\"") != std::string::npos ? "failure" : "stopped";
    lines.push_back(std::string("own ") + kind + " " + address);
  }
  void load(const std::string& address) override { lines.push_back("load " + address); }
  void start_timer(ViewTimer timer, std::chrono::milliseconds delay) override {
    if (timer == ViewTimer::Progress && !with_progress) return;
    lines.push_back(std::string("start ") + timer_name(timer) + " " +
                    std::to_string(delay.count()));
  }
  void stop_timer(ViewTimer timer) override {
    if (timer == ViewTimer::Progress && !with_progress) return;
    lines.push_back(std::string("stop ") + timer_name(timer));
  }
  void show_progress(bool shown) override {
    if (with_progress) lines.push_back(shown ? "progress on" : "progress off");
  }
  void page_committed() override { lines.push_back("committed"); }
  void page_ended() override { lines.push_back("ended"); }
};

constexpr const char* kApp = "http://127.0.0.1:47801/";
constexpr const char* kPage = "http://127.0.0.1:47801/notes";

struct Fixture {
  ViewController::Clock::time_point now =
      ViewController::Clock::time_point{} + std::chrono::hours(1);
  Recorder actions;
  ViewController life{{"PAVIN", "", Url::parse(kApp).value(), [this] { return now; }}, actions};

  // The lines of what `step` made the controller do.
  std::vector<std::string> after(const std::function<void(ViewController&)>& step) {
    actions.lines.clear();
    step(life);
    return actions.lines;
  }
};

using Lines = std::vector<std::string>;

TEST(ViewController, FailedLoadRetriesOnABackoffAndWhenTheNetworkComesBack) {
  Fixture f;
  EXPECT_EQ(f.after([](auto& l) { l.load_failed(kPage, LoadFailureKind::CannotConnect); }),
            (Lines{"start Retry 2000", std::string("own failure ") + kPage}));
  EXPECT_EQ(f.after([](auto& l) { l.load_committed(); }), (Lines{"committed"}));
  EXPECT_EQ(f.after([](auto& l) { l.timer_due(ViewTimer::Retry); }),
            (Lines{std::string("load ") + kPage}));
  // The retry failed too: the next waits twice as long.
  EXPECT_EQ(f.after([](auto& l) { l.load_failed(kPage, LoadFailureKind::CannotConnect); }),
            (Lines{"start Retry 4000", std::string("own failure ") + kPage}));
  f.life.load_committed();
  // The network is back: at once, not when the timer is due.
  EXPECT_EQ(f.after([](auto& l) { l.network_back(); }),
            (Lines{"stop Retry", std::string("load ") + kPage}));
  // The page is on screen again: no retry is left, and the next failure starts the schedule anew.
  EXPECT_EQ(f.after([](auto& l) { l.load_committed(); }), (Lines{"committed", "stop Retry"}));
  EXPECT_EQ(f.after([](auto& l) { l.network_back(); }), Lines{});
  EXPECT_EQ(f.after([](auto& l) { l.timer_due(ViewTimer::Retry); }), Lines{});
  EXPECT_EQ(f.after([](auto& l) { l.load_failed(kPage, LoadFailureKind::TimedOut); })[0],
            "start Retry 2000");
}

TEST(ViewController, ACommitDuringAPendingRetryEndsTheRetries) {
  Fixture f;
  f.life.load_failed(kPage, LoadFailureKind::HostNotFound);
  f.life.load_committed();  // the failure page
  f.life.load_started(kApp);
  // Another page (the user chose a link the failure page could not have, or Back) came first.
  EXPECT_EQ(f.after([](auto& l) { l.load_committed(); }), (Lines{"committed", "stop Retry"}));
  EXPECT_EQ(f.after([](auto& l) { l.timer_due(ViewTimer::Retry); }), Lines{});
}

TEST(ViewController, ARefusedCertificateIsNamedAndTriedAgainOnlyByTheUser) {
  Fixture f;
  EXPECT_EQ(f.after([](auto& l) {
    l.load_failed(kPage, LoadFailureKind::NotSecure, CertificateFault::Expired);
  }),
            (Lines{"stop Retry", std::string("own failure ") + kPage}));
  f.life.load_committed();
  EXPECT_EQ(f.after([](auto& l) { l.network_back(); }), Lines{});
  EXPECT_EQ(f.after([](auto& l) { l.timer_due(ViewTimer::Retry); }), Lines{});
}

TEST(ViewController, WebProcessEndsReloadUntilTheThirdWithinAMinute) {
  Fixture f;
  const std::string stopped = std::string("own stopped ") + kPage;
  const std::string load = std::string("load ") + kPage;
  for (int end = 1; end <= 2; ++end) {
    EXPECT_EQ(f.after([](auto& l) { l.web_process_ended(kPage, false); }),
              (Lines{"ended", "stop Reload", stopped}))
        << end;
    EXPECT_FALSE(f.life.page_alive());
    // The "stopped" page is on screen; the page loads again after it.
    EXPECT_EQ(f.after([](auto& l) { l.load_committed(); }),
              (Lines{"committed", "start Reload 0", "stop Retry"}));
    EXPECT_TRUE(f.life.page_alive());
    EXPECT_EQ(f.after([](auto& l) { l.timer_due(ViewTimer::Reload); }), (Lines{load}));
    f.life.load_committed();
    f.now += seconds(10);
  }
  // The third end within a minute: the window waits for the user's Reload.
  EXPECT_EQ(f.after([](auto& l) { l.web_process_ended(kPage, true); }),
            (Lines{"ended", "stop Reload", stopped}));
  EXPECT_EQ(f.after([](auto& l) { l.load_committed(); }), (Lines{"committed", "stop Retry"}));
  EXPECT_EQ(f.after([](auto& l) { l.timer_due(ViewTimer::Reload); }), Lines{});
  // A minute later it reloads by itself again.
  f.now += seconds(61);
  f.life.web_process_ended(kPage, false);
  EXPECT_EQ(f.after([](auto& l) { l.load_committed(); })[1], "start Reload 0");
}

TEST(ViewController, NetworkProcessEndLoadsTheShownPageAfresh) {
  Fixture f;
  f.life.load_committed();
  EXPECT_EQ(f.after([](auto& l) { l.network_process_ended(kPage); }),
            (Lines{std::string("load ") + kPage}));
  f.life.load_committed();
  // The window's own pages hold no storage: they stay.
  f.life.load_failed(kPage, LoadFailureKind::CannotConnect);
  EXPECT_EQ(f.after([](auto& l) { l.network_process_ended(kPage); }), Lines{});
  f.life.load_committed();
  EXPECT_EQ(f.after([](auto& l) { l.network_process_ended(kPage); }), Lines{});
  // Ends of either process count together: a third within a minute waits for the user.
  f.life.network_back();
  f.life.load_committed();
  f.life.web_process_ended(kPage, false);
  f.life.load_committed();
  f.life.timer_due(ViewTimer::Reload);
  f.life.load_committed();
  EXPECT_EQ(f.after([](auto& l) { l.network_process_ended(kPage); }),
            (Lines{"ended", "stop Reload", std::string("own stopped ") + kPage}));
}

TEST(ViewController, ProgressLineShowsForASlowLoadOfTheApplicationsPages) {
  struct Case {
    const char* name;
    const char* address;
    std::function<void(ViewController&)> then;
    Lines lines;
  };
  const Case cases[] = {
      {"a slow load of its own page",
       kPage,
       [](auto& l) {
         l.timer_due(ViewTimer::Progress);
         l.load_committed();
       },
       {"stop Progress", "progress off", "start Progress 500", "progress on", "stop Progress",
        "progress off", "committed", "stop Retry"}},
      {"a quick one never shows it",
       kPage,
       [](auto& l) { l.load_finished(); },
       {"stop Progress", "progress off", "start Progress 500", "stop Progress", "progress off"}},
      {"another site's page",
       "https://elsewhere.example/",
       [](auto&) {},
       {"stop Progress", "progress off"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.actions.with_progress = true;
    EXPECT_EQ(f.after([&](auto& l) {
      l.load_started(c.address);
      c.then(l);
    }),
              c.lines)
        << c.name;
  }
}

}  // namespace
}  // namespace lumex::backend
