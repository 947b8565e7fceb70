#pragma once
// What a window does when the process that runs its page ends (a crash, or the engine's memory
// limit): it shows a page of its own that says so, with a Reload button, and loads the page
// again by itself; after the third end within a minute it waits for the user to choose Reload.

#include <chrono>
#include <deque>

namespace lumex::backend {

inline constexpr int kEndsBeforeWaiting = 3;
inline constexpr std::chrono::seconds kEndsWindow{60};

class PageProcessEnds {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Response { ReloadNow, WaitForUser };

  // Counts an end at `now` and says what the window does about it.
  Response ended(Clock::time_point now);

 private:
  std::deque<Clock::time_point> recent_;  // the ends within the last kEndsWindow
};

}  // namespace lumex::backend
