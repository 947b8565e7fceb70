// The window's answer to the end of its page's process: reload by itself, or wait for the user.

#include "backend/crash_policy.h"

#include <string>
#include <vector>

#include "backend/load_failure.h"
#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

using Response = PageProcessEnds::Response;
constexpr Response R = Response::ReloadNow;
constexpr Response W = Response::WaitForUser;

TEST(PageProcessEnds, ReloadsUntilTheThirdEndWithinAMinute) {
  struct Case {
    const char* name;
    std::vector<int> seconds;  // when each end came
    std::vector<Response> responses;
  };
  // An end counts while it is less than 60 seconds old, and the third one that counts makes the
  // window wait. With 0, 30, 61 the first is 61 seconds old at the last end, so two count and it
  // reloads. With 0, 59, 60 the first is exactly 60 old and is out as well.
  const Case cases[] = {
      {"one end", {0}, {R}},
      {"three in a minute", {0, 10, 20}, {R, R, W}},
      {"a fourth in the same minute still waits", {0, 10, 20, 25}, {R, R, W, W}},
      {"the first left the minute before the third", {0, 30, 61}, {R, R, R}},
      {"exactly a minute apart is not within it", {0, 59, 60}, {R, R, R}},
      {"after a quiet minute it reloads again", {0, 10, 20, 90}, {R, R, W, R}},
      {"three at once", {5, 5, 5}, {R, R, W}},
  };
  for (const Case& c : cases) {
    // Made anew for each case, because it remembers earlier ends.
    PageProcessEnds ends;
    const auto start = PageProcessEnds::Clock::time_point{} + std::chrono::hours(1);
    std::vector<Response> got;
    for (int at : c.seconds) got.push_back(ends.ended(start + std::chrono::seconds(at)));
    EXPECT_EQ(got, c.responses) << c.name;
  }
}

TEST(PageStopped, SaysWhatHappenedAndOffersReload) {
  const PageStopped crashed{"PAVIN <&>", "data:image/png;base64,AA==", false, true};
  const std::string page = page_stopped_page(crashed);
  // The name goes into HTML, so its <, & and > must arrive escaped, both in the heading and in the
  // sentence.
  EXPECT_NE(page.find("<h1>PAVIN &lt;&amp;&gt;</h1>"), std::string::npos);
  EXPECT_NE(page.find("src=\"data:image/png;base64,AA==\""), std::string::npos);
  EXPECT_NE(page.find("PAVIN &lt;&amp;&gt; stopped unexpectedly."), std::string::npos);
  EXPECT_NE(page.find("onclick=\"location.reload()\">Reload</button>"), std::string::npos);
  // Reloading hangs on the button's onclick, so the page needs no script element.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // Only a page that waits for the user takes Enter for its button.
  EXPECT_EQ(page.find("autofocus"), std::string::npos);
  EXPECT_NE(page_stopped_page({"A", "", false, false}).find("autofocus"), std::string::npos);

  // The third member picks the memory wording over "stopped unexpectedly".
  EXPECT_EQ(page_stopped_text({"A", "", true, true}), "A used too much memory and was stopped.");
}

}  // namespace
}  // namespace lumex::backend
